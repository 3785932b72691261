#include "viewer/morvek.h"

#include "platform/program.h"

#include <cmath>

namespace {

constexpr QSize clientSize(1000, 500);          // one frame
constexpr QRect pictureGeometry(0, 0, 1032, 769); // larger than the client area, cut off by it
constexpr QSizeF pictureScale(14.9550037f, 14.925004f);
constexpr int startInterval = 500;

QString title()
{
    const auto spaces = [](int count) { return QString(count, u' '); };
    return spaces(18) + QStringLiteral("Morvek CVJ (Constant Velocity Joint)")
           + spaces(16) + QStringLiteral("double sided yoke support")
           + spaces(16) + QStringLiteral("shafts' angle:  20 degrees")
           + spaces(22) + QStringLiteral("Use: Mouse , . / ESC");
}

std::vector<platform::ImageArray::Source> frames()
{
    // The holders come into being from the last frame down to the first.
    std::vector<platform::ImageArray::Source> sources;
    for (int index = 8; index >= 1; --index)
        sources.push_back({index, QStringLiteral(":/frames/frame%1.jpg").arg(index)});
    return sources;
}

// The whole milliseconds nearest to a speed value, a half going to the even
// number. What lies below the timer's range stops the ticks, like the values
// next to it; what lies above it takes the longest interval.
int intervalFor(double speed)
{
    const double rounded = std::nearbyint(speed); // rounds half to even
    if (!(rounded >= 0))
        return 0;
    if (rounded > platform::TickTimer::maxInterval)
        return platform::TickTimer::maxInterval;
    return static_cast<int>(rounded);
}

} // namespace

Morvek::Morvek()
    : Morvek(decodeFrames())
{
}

Morvek::Morvek(platform::ImageArray::Decoding frames)
    : platform::FixedWindow(clientSize, title())
    , Picture1(this, pictureGeometry, pictureScale)
    , Timer1(&Picture1, startInterval)
    , Image1(std::move(frames))
{
    connect(this, &Morvek::activated, this, &Morvek::Form_Activate);
    connect(&Timer1, &platform::TickTimer::timer, this, &Morvek::Timer1_Timer);
    connect(&Picture1, &platform::PictureBox::click, this, &Morvek::Picture1_Click);
    connect(&Picture1, &platform::PictureBox::dblClick, this, &Morvek::Picture1_DblClick);
    connect(&Picture1, &platform::PictureBox::keyPress, this, &Morvek::Picture1_KeyPress);
    connect(&Picture1, &platform::PictureBox::mouseMove, this, &Morvek::Picture1_MouseMove);
}

platform::ImageArray::Decoding Morvek::decodeFrames()
{
    return platform::ImageArray::Decoding(frames());
}

void Morvek::Form_Activate()
{
    for (int i = 1; i <= 8; ++i) {
        pic.at(i) = Image1(i).picture();
        platform::doEvents();
    }
    n = 1;
    hl = 0;
    v1 = 7;
    v2 = 8;
}

void Morvek::Timer1_Timer()
{
    // Until start-up has set the step constants there is no modulus: such a
    // tick only shows slot 1, and a pending command waits for the end of
    // start-up, which replaces it.
    if (v2 != 0) {
        if (n == -1) {
            l = (l + v1) % v2;
            mm = 0;
            m = 1;
            n = 1;
        }
        if (n == 3) {
            l = (l + 1) % v2;
            m = 0;
            mm = 1;
            n = 1;
        }
        if (n == -2) {
            l = (l + v1 + m + mm) % v2;
            mm = 0;
            m = 0;
            n = 0;
        }
        if (n == 2) {
            l = (l + 1 - m - mm) % v2;
            mm = 0;
            m = 0;
            n = 0;
        }
        if (n != 0 && m == 0)
            l = (l + n) % v2;
        if (m == 1)
            l = (l + v1) % v2;
    }
    const qint32 slot = 1 + l + hl * v2;
    Picture1.setPicture(pic.at(slot));
}

void Morvek::Picture1_Click()
{
    if (nm == 0) {
        n1 = n;
        mm1 = mm;
        m1 = m;
    }
    nm = (nm + 1) % 2;
    if (nm == 0) {
        n = n1;
        mm = mm1;
        m = m1;
    }
}

void Morvek::Picture1_DblClick()
{
    platform::end();
}

void Morvek::Picture1_KeyPress(qint16 KeyAscii)
{
    if (KeyAscii == 27)
        platform::end();
    const QChar typed(static_cast<char16_t>(KeyAscii));
    if (typed == u'-')
        n = -1;
    if (typed == u'+' || typed == u',')
        n = 3;
    if (typed == u'/')
        n = -2;
    if (typed == u'*' || typed == u'.')
        n = 2;
}

void Morvek::Picture1_MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, float X, float Y)
{
    if (nm == 0) {
        Timer1.setInterval(intervalFor(double(X) * double(Y) / 500 + 1));
    } else {
        const float s = X + Y;
        n = s < XYold ? -2 : 2;
    }
    XYold = X + Y;
}
