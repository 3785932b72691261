#include "viewer/morvek.h"
#include "wmview.h"
#include "xdotool.h"
#include "xwatch.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <memory>
#include <optional>

namespace {

constexpr std::uint32_t stateAdd = 1;
// Requests that stand for the user's own, as from a pager or task bar.
constexpr std::uint32_t fromPager = 2;

// How far the rectangle's centre lies from the area's, the larger of the two
// ways, in pixels; no rectangle lies nowhere near.
double offCentre(std::optional<QRect> rect, QRect area)
{
    if (!rect)
        return qInf();
    const auto centre = [](QRect r) {
        return QPointF(r.x() + r.width() / 2.0, r.y() + r.height() / 2.0);
    };
    const QPointF off = centre(*rect) - centre(area);
    return qMax(qAbs(off.x()), qAbs(off.y()));
}

QByteArray describe(std::optional<QRect> place, QRect area)
{
    if (!place)
        return "no frame";
    const QRect frame = *place;
    return QStringLiteral("frame %1,%2 %3x%4 on %5,%6 %7x%8")
        .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
        .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())
        .toUtf8();
}

} // namespace

// The window in the frame that the window manager puts around it, under each
// of the window managers the tests run (MORVEK_WM): the frame opens centred on
// the screen's free area, title bar and all, and the inside keeps its size
// whatever the window manager does to the frame.
class TestFramedWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void centredFrameAndAll_data();
    void centredFrameAndAll();
    void insideKeptThroughFullScreen_data();
    void insideKeptThroughFullScreen();

private:
    xcb_window_t window() const { return static_cast<xcb_window_t>(m_form->winId()); }
    QRect freeArea() const { return m_form->screen()->availableGeometry(); }

    std::unique_ptr<Morvek> m_form;
};

void TestFramedWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(wmview::windowManagerName(), "no window manager");
}

void TestFramedWindow::cleanup()
{
    m_form.reset();
}

void TestFramedWindow::centredFrameAndAll_data()
{
    QTest::addColumn<bool>("holdWindowManager");
    QTest::newRow("the frame told before the window is shown: placed there at once") << false;
    QTest::newRow("the window manager held back until the window is shown: moved once framed")
        << true;
}

void TestFramedWindow::centredFrameAndAll()
{
    QFETCH(bool, holdWindowManager);
    xwatch::FrameLog places;
    std::optional<wmview::ServerGrab> held;
    if (holdWindowManager)
        held.emplace();

    m_form = std::make_unique<Morvek>();
    if (!holdWindowManager) {
        // Asked as the window is made, the window manager tells its frame.
        QTRY_COMPARE(wmview::cardinals(window(), "_NET_FRAME_EXTENTS").size(), 4);
    }
    m_form->show();
    held.reset();

    // Measured on the screen, not as the window manager tells it: the frame is
    // the window's top-level ancestor.
    const auto frame = [this] { return wmview::frameGeometry(window()); };
    const bool centred = QTest::qWaitFor([&] { return offCentre(frame(), freeArea()) <= 1; });
    QVERIFY2(centred, describe(frame(), freeArea()).constData());
    QCOMPARE(wmview::insideGeometry(window()).size(), QSize(1000, 500));
    if (!holdWindowManager) {
        // Told the frame in time, the program had it shown there from the
        // start: it never stood anywhere else.
        const QList<QRect> shown = places.places(window());
        QVERIFY(!shown.isEmpty());
        for (const QRect place : shown)
            QCOMPARE(place, *frame());
    }
}

void TestFramedWindow::insideKeptThroughFullScreen_data()
{
    QTest::addColumn<QString>("keys"); // typed with xdotool; none: a request in _NET_WM_STATE
    QTest::newRow("full screen asked in _NET_WM_STATE, as by a pager") << QString();
    QTest::newRow("Alt+F11, IceWM's key for full screen") << QStringLiteral("alt+F11");
}

void TestFramedWindow::insideKeptThroughFullScreen()
{
    QFETCH(QString, keys);
    if (!keys.isEmpty() && !wmview::windowManagerName().value_or("").startsWith("IceWM"))
        QSKIP("only IceWM makes a window full screen by this key");

    m_form = std::make_unique<Morvek>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // Framed, the frame stands still where it opened.
    const auto frame = [this] { return wmview::frameGeometry(window()); };
    QTRY_VERIFY(offCentre(frame(), freeArea()) <= 1);
    const std::optional<QRect> before = frame();

    xwatch::SizeLog sizes(window());
    if (keys.isEmpty()) {
        wmview::request(window(), "_NET_WM_STATE",
                        {stateAdd, wmview::atom("_NET_WM_STATE_FULLSCREEN"), 0, fromPager, 0});
    } else {
        QVERIFY(xdotool::run("key " + keys));
    }
    QVERIFY(wmview::waitUntilHandled(window()));

    // A window manager that made the window full screen all the same finds it
    // leaving that state, and puts the frame back.
    QTRY_VERIFY2(!wmview::atomNames(window(), "_NET_WM_STATE").contains("_NET_WM_STATE_FULLSCREEN"),
                 wmview::atomNames(window(), "_NET_WM_STATE").join(", ").constData());
    QTRY_COMPARE(frame(), before);
    QCOMPARE(wmview::insideGeometry(window()).size(), QSize(1000, 500));
    for (const QSize size : sizes.sizes())
        QCOMPARE(size, QSize(1000, 500));
}

QTEST_MAIN(TestFramedWindow)
#include "tst_framedwindow.moc"
