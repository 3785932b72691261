/*
 * Checks the viewer window as built: its title, fixed size and title-bar-only frame, the picture
 * area's size and user scale, the order and content of the eight image holders, and its timer. The
 * shown-window tests cut the timer off from the form, except the last one. They check that
 * start-up runs only once, from within show(), and that a tick already due by then runs inside it.
 */
#include "viewerdriver.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QThread>

// The window and its controls as they come into being and as they stand once
// shown, before any tick.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void title();
    void windowIsFixedWithTitleBarOnly();
    void pictureArea_data();
    void pictureArea();
    void holdersAreCreatedFromLastToFirst();
    void timerStartsAtHalfASecond();
    void shownWindowIsEmptyWithFocusInPictureArea();
    void activationRunsStartupOnceAsShown();
    void tickDueBeforeShowRunsInsideStartup();
};

void TestWindow::title()
{
    Morvek form;
    const QString title = form.windowTitle();
    // Eighteen spaces, a 36-character name, 16 spaces, 25 characters, 16 spaces, 26 characters, 22
    // spaces and the 20-character key hint add up to 179.
    QCOMPARE(title.size(), 179);
    QCOMPARE(title,
             QString(18, u' ') + "Morvek CVJ (Constant Velocity Joint)" + QString(16, u' ')
                 + "double sided yoke support" + QString(16, u' ')
                 + "shafts' angle:  20 degrees" + QString(22, u' ') + "Use: Mouse , . / ESC");
    QVERIFY(title.contains("angle:  20"));
    QVERIFY(title.endsWith("ESC"));
}

void TestWindow::windowIsFixedWithTitleBarOnly()
{
    Morvek form;
    QCOMPARE(form.size(), QSize(1000, 500));
    QCOMPARE(form.minimumSize(), QSize(1000, 500));
    QCOMPARE(form.maximumSize(), QSize(1000, 500));
    const Qt::WindowFlags flags = form.windowFlags();
    // A customized frame with only the title hint, so the window manager has no close, minimize or
    // maximize button or system menu to offer.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    for (Qt::WindowType absent : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint,
                                  Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
        QVERIFY(!flags.testFlag(absent));
    // No parent, so it is a top-level window of its own.
    QVERIFY(!form.parentWidget());
}

void TestWindow::pictureArea_data()
{
    QTest::addColumn<QPointF>("pixels");
    QTest::addColumn<QPointF>("user");

    QTest::newRow("top-left corner is the origin") << QPointF(0, 0) << QPointF(0, 0);
    // The rows assume a linear scale through the origin: 14.9550037 / 1032 is about 0.01449 units
    // per pixel across and 14.925004 / 769 about 0.01941 down, so -69.01 and -51.52 pixels both
    // come to about -1.
    QTest::newRow("far corner of the whole area is the full scale")
        << QPointF(1032, 769) << QPointF(14.9550037, 14.925004);
    QTest::newRow("far corner of the client area")
        << QPointF(1000, 500) << QPointF(14.9550037 * 1000 / 1032, 14.925004 * 500 / 769);
    QTest::newRow("left of and above the area is negative")
        << QPointF(-69.01, -51.52) << QPointF(-1.0, -1.0);
}

void TestWindow::pictureArea()
{
    QFETCH(QPointF, pixels);
    QFETCH(QPointF, user);

    Morvek form;
    QCOMPARE(form.Picture1.parentWidget(), &form);
    // At 1032 by 769 the area extends past the fixed 1000 by 500 window, so part of it lies
    // outside the client area.
    QCOMPARE(form.Picture1.geometry(), QRect(0, 0, 1032, 769));
    const QPointF scaled = form.Picture1.toUserScale(pixels);
    // Each axis must be within 1e-4; on failure the message gives the scaled point actually found.
    QVERIFY2(qAbs(scaled.x() - user.x()) < 1e-4 && qAbs(scaled.y() - user.y()) < 1e-4,
             qPrintable(QStringLiteral("%1, %2").arg(scaled.x()).arg(scaled.y())));
}

void TestWindow::holdersAreCreatedFromLastToFirst()
{
    Morvek form;
    QList<int> order;
    for (const platform::ImageHolder &holder : form.Image1.holders())
        order << holder.index();
    // holders() lists them from index 8 down to 1, while each keeps its own index.
    QCOMPARE(order, QList<int>({8, 7, 6, 5, 4, 3, 2, 1}));

    // Each holder holds its own frame, decoded once, whatever its place.
    for (int index = 1; index <= 8; ++index) {
        const QPixmap &picture = form.Image1(index).picture();
        QCOMPARE(picture.size(), QSize(1000, 500));
        // QImage equality needs the same format, so the resource frame is converted to the held
        // picture's format before the pixels are compared.
        QCOMPARE(picture.toImage(),
                 QImage(QStringLiteral(":/frames/frame%1.jpg").arg(index))
                     .convertToFormat(picture.toImage().format()));
    }
}

void TestWindow::timerStartsAtHalfASecond()
{
    Morvek form;
    QCOMPARE(form.Timer1.interval(), 500);
    // The timer belongs to the picture area, not to the form itself.
    QCOMPARE(form.Timer1.parent(), &form.Picture1);
}

void TestWindow::shownWindowIsEmptyWithFocusInPictureArea()
{
    Morvek form;
    // Cutting the timer's links to the form keeps any tick from putting a picture up while the
    // window is checked.
    QObject::disconnect(&form.Timer1, nullptr, &form, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), &form.Picture1);
    QVERIFY(form.Picture1.picture().isNull());
    // The centre pixel of the client area has the palette's window colour, so nothing has been
    // painted over the background.
    QCOMPARE(form.Picture1.grab(QRect(0, 0, 1000, 500)).toImage().pixelColor(500, 250),
             form.Picture1.palette().window().color());
}

void TestWindow::activationRunsStartupOnceAsShown()
{
    Morvek form;
    QObject::disconnect(&form.Timer1, nullptr, &form, nullptr);
    int activations = 0;
    // Counts every activated signal the form emits.
    connect(&form, &Morvek::activated, this, [&] { ++activations; });
    form.show();
    // Start-up has run by the time show() returns, whatever the window
    // manager does about the new window, and before the event loop runs.
    QCOMPARE(activations, 1);
    // n = 1 and v2 = 8 are what start-up leaves, so by now it has finished, not only begun.
    QCOMPARE(form.n, 1);
    QCOMPARE(form.v2, 8);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(activations, 1);

    // Focus coming back from another program's window, or the window shown
    // again, raises no second start-up.
    form.n = 0;
    // Sent straight to the form, so the events arrive at once with no part played by the window
    // manager.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&form, &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    form.hide();
    form.show();
    QCOMPARE(activations, 1);
    QCOMPARE(form.n, 0);
}

void TestWindow::tickDueBeforeShowRunsInsideStartup()
{
    Morvek form;
    QList<int> shown;
    // Records the slot shown at each tick, through the free shownSlot, since no driver exists
    // here.
    connect(&form.Timer1, &platform::TickTimer::timer, this, [&] { shown << shownSlot(form); });
    // A slow start: the first tick falls due before the window is shown.
    QThread::msleep(form.Timer1.interval() + 100);
    form.show();

    // Start-up let it run after filling slot 1, which it showed; after
    // start-up the run goes on from there.
    QCOMPARE(shown, QList<int>{1});
    QCOMPARE(form.n, 1);
    // l stays 0, matching slot 1 shown, and n stays 1, so the next tick goes on to slot 2.
    QCOMPARE(form.l, 0);
    QTRY_COMPARE(shown, QList<int>({1, 2}));
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
