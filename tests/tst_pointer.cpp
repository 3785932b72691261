/*
 * Exercises Morvek's pointer handling. In speed mode a move sets Timer1's interval from the
 * product of the user coordinates X and Y and leaves no command. Once a click switches to manual
 * stepping, a move leaves a step of 2 or -2 in n, by whether X + Y grew or shrank since the last
 * move. Some cases call the handlers directly with user coordinates, others send Qt mouse events
 * in pixels to Picture1, and sequences replays scripts through a ViewerDriver.
 */
#include "viewerdriver.h"

#include <QMouseEvent>
#include <QTest>

#include <limits>

// Pointer moves in both modes, and the click that switches between them.
class TestPointer : public QObject
{
    Q_OBJECT

private slots:
    void intervalFromPosition_data();
    void intervalFromPosition();
    void stoppedTicksResumeOverTheArea();
    void moveRestartsTheCount();
    void directionFromPixels_data();
    void directionFromPixels();
    void firstMoveComparesWithZero_data();
    void firstMoveComparesWithZero();
    void speedModeMovesAreTheReference();
    void clickIsReleaseOnTheArea_data();
    void clickIsReleaseOnTheArea();
    void sequences_data();
    void sequences();

private:
    static void moveTo(Morvek &form, QPointF pixels);
};

// Sends a move with no button held straight to the picture area, so it goes through the widget's
// own event handling, as real moves do, without the window system in between.
void TestPointer::moveTo(Morvek &form, QPointF pixels)
{
    QMouseEvent move(QEvent::MouseMove, pixels, form.Picture1.mapToGlobal(pixels), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&form.Picture1, &move);
}

void TestPointer::intervalFromPosition_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<int>("interval");

    // The largest float makes both products overflow to infinity of either sign, the last cases
    // that must still land in the timer's range.
    const float huge = std::numeric_limits<float>::max();
    QTest::newRow("top-left corner") << 0.0f << 0.0f << 1;
    QTest::newRow("bottom-right of the visible part") << 14.49f << 9.70f << 1;
    QTest::newRow("bottom-right of the whole area") << 14.9550037f << 14.925004f << 1;
    // The rows fit X*Y/500 + 1 rounded half to even. -10*25 gives 0.5, which rounds to 0 and stops
    // the ticks; 10*25 gives 1.5, which rounds to 2; and 30*50 gives exactly 4.
    QTest::newRow("X*Y -250: half rounds to even 0, ticks stop") << -10.0f << 25.0f << 0;
    QTest::newRow("X*Y -750: -0.5 rounds to 0") << -10.0f << 75.0f << 0;
    QTest::newRow("X*Y -249.75: just above a half") << -9.99f << 25.0f << 1;
    QTest::newRow("X*Y 250: 1.5 rounds to even 2") << 10.0f << 25.0f << 2;
    QTest::newRow("X*Y 500") << 20.0f << 25.0f << 2;
    QTest::newRow("X*Y 1500") << 30.0f << 50.0f << 4;
    QTest::newRow("below the timer's range stops the ticks") << -100.0f << 100.0f << 0;
    QTest::newRow("far below the range stays in range") << -huge << huge << 0;
    // 1e6*1e6/500 + 1 is about two billion, far past 65535, so the interval is held at that limit.
    QTest::newRow("above the timer's range takes the longest") << 1e6f << 1e6f << 65535;
    QTest::newRow("overflowing product stays in range") << huge << huge << 65535;
}

void TestPointer::intervalFromPosition()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(int, interval);

    ViewerDriver driver;
    Morvek &form = driver.form();
    driver.play("2 3");
    // Called directly with user coordinates, so each row's X and Y reach the formula exactly, with
    // no pixel conversion.
    form.Picture1_MouseMove(Qt::LeftButton, Qt::NoModifier, x, y);
    QCOMPARE(form.Timer1.interval(), interval);
    QCOMPARE(form.n, 1); // speed mode gives no command
    // Speed mode still records X + Y in XYold, the reference a later manual move is compared with.
    QCOMPARE(form.XYold, x + y);
}

void TestPointer::stoppedTicksResumeOverTheArea()
{
    Morvek form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // v2 reaching 8 marks the end of start-up, so the ticks counted below come from the running
    // animation.
    QTRY_COMPARE(form.v2, 8);
    int ticks = 0;
    connect(&form.Timer1, &platform::TickTimer::timer, this, [&] { ++ticks; });

    form.Picture1_MouseMove(Qt::LeftButton, Qt::NoModifier, -10, 25);
    QCOMPARE(form.Timer1.interval(), 0);
    // At the 1 ms interval set below, 50 ms would bring dozens of ticks, so zero shows that the
    // timer has really stopped.
    QTest::qWait(50);
    QCOMPARE(ticks, 0);

    // The middle pixel maps to about 7.25 by 4.85 user units, a product near 35 that gives 35/500
    // + 1, which rounds to 1.
    moveTo(form, QPointF(500, 250));
    QCOMPARE(form.Timer1.interval(), 1);
    QTRY_VERIFY(ticks >= 10);
}

void TestPointer::moveRestartsTheCount()
{
    Morvek form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.v2, 8);
    // Drags far off the area: the first stops the ticks, the second sets the
    // longest interval, so the next tick is over a minute away. Starting that
    // count from a standstill makes it a minute long even on a timer that
    // would carry the due time of a running count over to a new interval.
    form.Picture1_MouseMove(Qt::LeftButton, Qt::NoModifier, -10, 25);
    form.Picture1_MouseMove(Qt::LeftButton, Qt::NoModifier, 1e6f, 1e6f);
    QCOMPARE(form.Timer1.interval(), platform::TickTimer::maxInterval);
    int ticks = 0;
    // Connected after both drags, so any tick counted can only follow the move back.
    connect(&form.Timer1, &platform::TickTimer::timer, this, [&] { ++ticks; });

    // Back over the area the new interval counts from the move: the tick
    // comes within a millisecond, not when the minute is up.
    moveTo(form, QPointF(500, 250));
    QCOMPARE(form.Timer1.interval(), 1);
    QTRY_VERIFY(ticks > 0);
}

void TestPointer::directionFromPixels_data()
{
    QTest::addColumn<QPoint>("step"); // pixels, from the middle of the client area
    QTest::addColumn<int>("command");

    QTest::newRow("right steps forward") << QPoint(10, 0) << 2;
    QTest::newRow("down steps forward") << QPoint(0, 10) << 2;
    QTest::newRow("left steps backward") << QPoint(-10, 0) << -2;
    QTest::newRow("up steps backward") << QPoint(0, -10) << -2;
    // An unchanged X + Y counts as growing, so it steps forward.
    QTest::newRow("unchanged position steps forward") << QPoint(0, 0) << 2;
    QTest::newRow("one pixel right steps forward") << QPoint(1, 0) << 2;
    // A pixel is about 0.0145 user units across but 0.0194 down, so 8 down (+0.155) outweighs 10
    // left (-0.145), while 7 down (+0.136) does not.
    QTest::newRow("10 left and 8 down grows X + Y") << QPoint(-10, 8) << 2;
    QTest::newRow("10 left and 7 down shrinks X + Y") << QPoint(-10, 7) << -2;
}

void TestPointer::directionFromPixels()
{
    QFETCH(QPoint, step);
    QFETCH(int, command);

    ViewerDriver driver;
    Morvek &form = driver.form();
    // The click after slot 2 switches to manual stepping, so the moves below give step commands
    // instead of intervals.
    driver.play("2 click");
    const int interval = form.Timer1.interval();
    const QPointF start(500, 250);
    moveTo(form, start);
    moveTo(form, start + step);
    QCOMPARE(form.n, command);
    QCOMPARE(form.Timer1.interval(), interval); // manual stepping keeps the interval
}

void TestPointer::firstMoveComparesWithZero_data()
{
    QTest::addColumn<QPointF>("pixels");
    QTest::addColumn<int>("command");

    QTest::newRow("at the corner, X + Y is 0") << QPointF(0, 0) << 2;
    QTest::newRow("over the area") << QPointF(300, 200) << 2;
    QTest::newRow("above and left of the area") << QPointF(-5, -5) << -2;
}

// Nothing moved before the click, so XYold is still 0 and the sign of the first X + Y decides:
// only a point above and left of the area's origin steps back.
void TestPointer::firstMoveComparesWithZero()
{
    QFETCH(QPointF, pixels);
    QFETCH(int, command);

    ViewerDriver driver;
    Morvek &form = driver.form();
    driver.play("2 click");
    moveTo(form, pixels);
    QCOMPARE(form.n, command);
}

void TestPointer::speedModeMovesAreTheReference()
{
    ViewerDriver driver;
    Morvek &form = driver.form();
    driver.play("2");
    // This speed-mode move sets XYold, so the manual move after the click is judged against it and
    // not against 0.
    moveTo(form, QPointF(600, 300)); // speed mode
    form.Picture1_Click();
    moveTo(form, QPointF(590, 300)); // left of the last move, though far from 0
    QCOMPARE(form.n, -2);
}

void TestPointer::clickIsReleaseOnTheArea_data()
{
    QTest::addColumn<QPointF>("release"); // pixels of the area, after a press in its middle
    QTest::addColumn<int>("clicks");

    QTest::newRow("in the middle") << QPointF(500, 250) << 1;
    // Release points are not rounded to pixels: -0.4 would round to column 0 yet counts as
    // outside, while 999.6 counts as inside the 1000-pixel width.
    QTest::newRow("in the last pixel column, right of its centre") << QPointF(999.6, 250) << 1;
    QTest::newRow("in the last pixel row, below its centre") << QPointF(500, 499.6) << 1;
    QTest::newRow("just left of the window") << QPointF(-0.4, 250) << 0;
    QTest::newRow("just above the window") << QPointF(500, -0.4) << 0;
    QTest::newRow("just right of the window") << QPointF(1000.2, 250) << 0;
}

void TestPointer::clickIsReleaseOnTheArea()
{
    QFETCH(QPointF, release);
    QFETCH(int, clicks);

    Morvek form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    int clicked = 0;
    connect(&form.Picture1, &platform::PictureBox::click, this, [&] { ++clicked; });

    const QPointF middle(500, 250);
    QMouseEvent press(QEvent::MouseButtonPress, middle, form.Picture1.mapToGlobal(middle),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form.Picture1, &press);
    QMouseEvent up(QEvent::MouseButtonRelease, release, form.Picture1.mapToGlobal(release),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The press is always in the middle, so only the release point decides whether the pair counts
    // as a click.
    QApplication::sendEvent(&form.Picture1, &up);
    QCOMPARE(clicked, clicks);
}

void TestPointer::sequences_data()
{
    // As in the keyboard scripts, bare numbers are shown slots; move+ and move- are pointer moves,
    // which the row names read as steps forward and back after a click switches modes.
    QTest::addColumn<QString>("script");

    QTest::newRow("click in a backward run; moves stop it, then step; second click resumes")
        << "2 3 '-' 1 8 click 7 6 move- 6 move- 5 move+ 6 click 5 4 3";
    QTest::newRow("a move straight after the click stops on the frame shown")
        << "2 3 '-' 1 8 click move- 8 move+ 1 move+ 2";
    QTest::newRow("two clicks with only ticks between change nothing: marked run")
        << "2 3 ',' 5 6 click 7 8 click 1 2";
    QTest::newRow("two clicks with only ticks between change nothing: initial run")
        << "2 3 click 4 5 click 6 7";
    QTest::newRow("two clicks with only ticks between change nothing: standstill")
        << "2 3 '.' 4 4 click 4 4 click 4 4";
    QTest::newRow("a key whose command no tick ran before the second click has no effect")
        << "2 3 click 4 '-' click 5 6";
    QTest::newRow("a command pending at the first click runs again after the second")
        << "2 3 '.' click 4 click 5 5";
    QTest::newRow("a command pending at both clicks runs once") << "2 3 '.' click click 4 4";
    QTest::newRow("a click inside start-up saves the unassigned command")
        << "click | 2 3 4 move+ 5 click 5 5 5 ',' 7 8";
    QTest::newRow("moves step from the initial run")
        << "2 3 click 4 move+ 5 move+ 6 move- 5 move- 4";
    QTest::newRow("of several moves between ticks the last acts")
        << "2 3 click move+ move- 2 move- move+ 3";
    QTest::newRow("a command pending at the click runs before and after the restore")
        << "2 3 '-' click 1 move+ 1 click 7 6";
    QTest::newRow("a move inside start-up lets a tick show slot 1 there") << "move+ 1 | 2 3";
}

void TestPointer::sequences()
{
    QFETCH(QString, script);
    ViewerDriver driver;
    // Comparing the returned text with the script puts both into QCOMPARE's failure message when a
    // slot differs.
    QCOMPARE(driver.play(script), script);
}

QTEST_MAIN(TestPointer)
#include "tst_pointer.moc"
