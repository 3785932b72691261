#include "viewer/morvek.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

// What a real X server shows in the client area, pixel for pixel: the picture
// the picture area holds at its top-left corner, the background around it,
// after ticks, after pictures of other sizes and after being covered.
class TestScreenFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void ticksShowTheDecodedFrames();
    void anyPictureAtItsNaturalSize_data();
    void anyPictureAtItsNaturalSize();
    void repaintedOnceUncovered_data();
    void repaintedOnceUncovered();

private:
    QImage screenPixels() const;
    QImage expectedPixels(const QPixmap &picture) const;

    Morvek *m_form = nullptr;
};

// A picture whose every pixel differs from its neighbours, so that a row or
// column out of place, or a byte out of order, changes what the screen shows.
static QImage pattern(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb((x + seed) % 256, (y + 3 * seed) % 256, (x * 7 + y * 13) % 256);
    }
    return image;
}

void TestScreenFrames::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_form = new Morvek;
    // The tests give every tick themselves; a pointer move from the window
    // system must not start the timer underneath them.
    m_form->Timer1.setInterval(0);
    disconnect(&m_form->Timer1, &platform::TickTimer::timer, m_form, &Morvek::Timer1_Timer);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QTRY_COMPARE(m_form->v2, 8); // start-up done
}

void TestScreenFrames::cleanupTestCase()
{
    delete m_form;
}

QImage TestScreenFrames::screenPixels() const
{
    const QPoint origin = m_form->mapToGlobal(QPoint());
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, origin.x(), origin.y(), m_form->width(), m_form->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage TestScreenFrames::expectedPixels(const QPixmap &picture) const
{
    QImage expected(m_form->size(), QImage::Format_RGB32);
    expected.fill(m_form->Picture1.palette().window().color());
    QPainter painter(&expected);
    painter.drawPixmap(0, 0, picture);
    return expected;
}

void TestScreenFrames::ticksShowTheDecodedFrames()
{
    // Ten ticks of the forward run: every frame's first show, the loop from
    // slot 8 back to 1, and frames shown again from what the server keeps.
    m_form->l = 0;
    const int expectedSlots[] = {2, 3, 4, 5, 6, 7, 8, 1, 2, 3};
    for (int slot : expectedSlots) {
        m_form->Timer1_Timer();
        const QImage expected = expectedPixels(m_form->Image1(slot).picture());
        QTRY_COMPARE(screenPixels(), expected);
    }
}

void TestScreenFrames::anyPictureAtItsNaturalSize_data()
{
    QTest::addColumn<QList<QImage>>("pictures");
    QTest::addColumn<QList<int>>("order"); // which of them are shown, one after another

    QTest::newRow("smaller than the window: background around it")
        << QList<QImage>{pattern({300, 200}, 1)} << QList<int>{0};
    QTest::newRow("larger than the window: cut off at its edges")
        << QList<QImage>{pattern({1100, 640}, 2)} << QList<int>{0};
    QTest::newRow("no picture: background only") << QList<QImage>{QImage()} << QList<int>{0};
    QTest::newRow("a smaller picture after a larger one leaves nothing of it")
        << QList<QImage>{pattern({1000, 500}, 3), pattern({400, 100}, 4)} << QList<int>{0, 1};
    QTest::newRow("a picture again right after another one")
        << QList<QImage>{pattern({1000, 500}, 5), pattern({1000, 500}, 6)} << QList<int>{0, 1, 0};

    QList<QImage> many;
    QList<int> order;
    for (int seed = 10; seed < 40; ++seed) {
        order << many.size();
        many << pattern({1000, 500}, seed);
    }
    order << 0;
    QTest::newRow("a picture again after many others") << many << order;
}

void TestScreenFrames::anyPictureAtItsNaturalSize()
{
    QFETCH(QList<QImage>, pictures);
    QFETCH(QList<int>, order);
    QList<QPixmap> pixmaps;
    for (const QImage &image : pictures)
        pixmaps << QPixmap::fromImage(image);
    for (int index : order) {
        m_form->Picture1.setPicture(pixmaps[index]);
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(screenPixels(), expectedPixels(pixmaps[order.last()]));
}

void TestScreenFrames::repaintedOnceUncovered_data()
{
    QTest::addColumn<QRect>("cover"); // in the client area
    QTest::addColumn<bool>("withPicture");

    QTest::newRow("a frame, covered whole") << QRect(0, 0, 1000, 500) << true;
    QTest::newRow("a frame, covered in the middle only") << QRect(350, 120, 300, 200) << true;
    QTest::newRow("a frame, covered across its right edge") << QRect(900, 400, 300, 300) << true;
    QTest::newRow("no picture yet, covered whole") << QRect(0, 0, 1000, 500) << false;
}

void TestScreenFrames::repaintedOnceUncovered()
{
    QFETCH(QRect, cover);
    QFETCH(bool, withPicture);
    const QPixmap picture = withPicture ? m_form->Image1(5).picture() : QPixmap();
    m_form->Picture1.setPicture(picture);
    QTRY_COMPARE(screenPixels(), expectedPixels(picture));

    // A window of another colour, placed over the client area by us rather
    // than by the window manager, then taken away again.
    QWidget other(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    other.setAutoFillBackground(true);
    QPalette palette = other.palette();
    palette.setColor(QPalette::Window, Qt::magenta);
    other.setPalette(palette);
    other.setGeometry(QRect(m_form->mapToGlobal(cover.topLeft()), cover.size()));
    other.show();
    const QPoint inside = cover.intersected(m_form->rect()).center();
    QTRY_COMPARE(screenPixels().pixelColor(inside), QColor(Qt::magenta));

    other.hide();
    QTRY_COMPARE(screenPixels(), expectedPixels(picture));
}

QTEST_MAIN(TestScreenFrames)
#include "tst_screenframes.moc"
