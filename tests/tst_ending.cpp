#include "tracedviewerprocess.h"
#include "xdotool.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

// How the program ends: at once, with status 0, on Esc or a double-click on
// the picture area and on nothing else, running no code of its own after it.
// Each case starts the viewer in a process of its own and gives it real key
// presses and clicks through the X server.
class TestEnding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void endsAtOnce_data();
    void endsAtOnce();
    void goesOn_data();
    void goesOn();
    void shippedProgramEnds_data();
    void shippedProgramEnds();

private:
    static void addColumns();
    static void play(TracedViewerProcess &viewer, const QStringList &steps);

    QString m_screenCentre;
};

void TestEnding::initTestCase()
{
    const std::optional<QString> size = xdotool::run(QStringLiteral("getdisplaygeometry"));
    QVERIFY(size);
    const QStringList wh = size->split(u' ');
    QCOMPARE(wh.size(), 2);
    m_screenCentre = QStringLiteral("%1 %2").arg(wh[0].toInt() / 2).arg(wh[1].toInt() / 2);
}

void TestEnding::init()
{
    // The window opens centred, so it opens under the pointer, which then
    // clicks over the picture area without moving; a move would set the tick
    // interval.
    QVERIFY(xdotool::run("mousemove " + m_screenCentre));
}

void TestEnding::addColumns()
{
    QTest::addColumn<QStringList>("options");
    // Each step is "<xdotool arguments> => <line to wait for>"; either may be empty.
    QTest::addColumn<QStringList>("steps");
}

// Waits until the viewer has started and has the keyboard focus, then plays
// the steps.
void TestEnding::play(TracedViewerProcess &viewer, const QStringList &steps)
{
    QVERIFY2(viewer.waitFor("started n=1"), viewer.report());
    QVERIFY2(viewer.waitUntilActive(), viewer.report());
    for (const QString &step : steps) {
        const QString input = step.section(QStringLiteral("=>"), 0, 0).trimmed();
        const QString awaited = step.section(QStringLiteral("=>"), 1).trimmed();
        if (!input.isEmpty())
            QVERIFY(xdotool::run(input));
        if (!awaited.isEmpty())
            QVERIFY2(viewer.waitFor(awaited), viewer.report());
    }
}

void TestEnding::endsAtOnce_data()
{
    addColumns();
    // The input that ends the program, and whatever is typed ahead with it.
    QTest::addColumn<QString>("ending");
    // The lines the program tells after the last step, ticks left out.
    QTest::addColumn<QStringList>("told");

    const QString esc = QStringLiteral("key Escape");
    const QString doubleClick = QStringLiteral("click --repeat 2 --delay 40 1");
    const QStringList endsOnEsc{"arrives key 27"};
    const QStringList press{"arrives press", "arrives release"};
    // The window opened under the pointer, so the platform reports a move at
    // the place of the first press before the press itself.
    const QStringList firstPress = QStringList{"arrives move", "move nm=0 n=1 interval=1"} + press;

    QTest::newRow("Esc in speed mode during the initial run")
        << QStringList() << QStringList{"=> tick 2"} << esc << endsOnEsc;
    QTest::newRow("Esc before the first tick, with nothing shown")
        << QStringList{"--timer-stopped"} << QStringList() << esc << endsOnEsc;
    QTest::newRow("Esc in manual stepping during a backward run")
        << QStringList()
        << QStringList{"click 1 => click nm=1 n=1", "key minus => key 45 n=-1", "=> tick \\d"}
        << esc << endsOnEsc;
    QTest::newRow("Esc at a standstill")
        << QStringList() << QStringList{"key period => key 46 n=2", "=> tick \\d"} << esc
        << endsOnEsc;
    QTest::newRow("Esc drops the command before it, the keys after it and the due ticks")
        << QStringList() << QStringList{"mousemove_relative 3 0 => move nm=0 n=1 interval=1"}
        << "key --delay 0 minus Escape period comma"
        << QStringList{"arrives key 45", "key 45 n=-1", "arrives key 27"};
    QTest::newRow("Ctrl+[ types code 27 and ends as Esc")
        << QStringList() << QStringList() << "key ctrl+bracketleft"
        << QStringList{"arrives key", "arrives key 27"};

    QTest::newRow("double-click in speed mode: its first click switches the mode")
        << QStringList() << QStringList{"=> tick 2"} << doubleClick
        << firstPress + QStringList{"click nm=1 n=1", "arrives dblclick"};
    QTest::newRow("double-click during a forward run")
        << QStringList() << QStringList{"key comma => key 44 n=3", "=> tick \\d"} << doubleClick
        << firstPress + QStringList{"click nm=1 n=1", "arrives dblclick"};
    // The move takes the pointer out of reach of the first click, which
    // would otherwise pair with the first click of the double-click.
    QTest::newRow("double-click in manual stepping at a standstill: first click restores")
        << QStringList()
        << QStringList{"click 1 => click nm=1 n=1",
                       "mousemove_relative 20 0 => move nm=1 n=2 interval=1", "=> tick \\d"}
        << doubleClick << press + QStringList{"click nm=0 n=1", "arrives dblclick"};
    QTest::newRow("a move between the two clicks already acts in manual stepping")
        << QStringList() << QStringList() << "click 1 mousemove_relative 2 0 click 1"
        << firstPress
               + QStringList{"click nm=1 n=1", "arrives move", "move nm=1 n=2 interval=1",
                             "arrives dblclick"};
}

void TestEnding::endsAtOnce()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, steps);
    QFETCH(QString, ending);
    QFETCH(QStringList, told);

    TracedViewerProcess viewer(options);
    play(viewer, steps);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(viewer.sendTypedAhead(ending));

    QVERIFY2(viewer.endedWithStatusZero(), viewer.report());
    // Nothing after the event that ended it: not the rest of its handler,
    // not the input typed after it, not a tick, not the rest of start-up.
    QCOMPARE(viewer.lastLine(), told.last());
    QCOMPARE(viewer.linesAfterWaitedFor(), told);
}

void TestEnding::goesOn_data()
{
    addColumns();

    QTest::newRow("a single click switches the mode and nothing more")
        << QStringList() << QStringList{"click 1 => click nm=1 n=1"};
    QTest::newRow("two clicks too far apart for a double-click switch there and back")
        << QStringList()
        << QStringList{"click 1 mousemove_relative 20 0 click 1 => click nm=1 n=1",
                       "=> click nm=0 n=1"};
    QTest::newRow("every other key, control codes included")
        << QStringList()
        << QStringList{"key a 0 space Return BackSpace Delete Tab F1 Left ctrl+c => key 3 n=1"};
    // Only the left button's double-click ends the program. The platform must
    // have reported a double-click for the row to mean anything, and the key
    // after it is told only if the program went on past it.
    QTest::newRow("a right-button double-click ends nothing")
        << QStringList()
        << QStringList{"click --repeat 2 --delay 40 3 => arrives dblclick", "key a => key 97 n=1"};
    QTest::newRow("a middle-button double-click ends nothing")
        << QStringList()
        << QStringList{"click --repeat 2 --delay 40 2 => arrives dblclick", "key a => key 97 n=1"};
}

void TestEnding::goesOn()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, steps);

    TracedViewerProcess viewer(options);
    play(viewer, steps);
    // Each awaited line comes after its handler has returned.
    QVERIFY2(viewer.running(), viewer.report());
}

void TestEnding::shippedProgramEnds_data()
{
    QTest::addColumn<QString>("ending");

    QTest::newRow("Esc") << "key Escape";
    QTest::newRow("double-click") << "click --repeat 2 --delay 40 1";
}

void TestEnding::shippedProgramEnds()
{
    QFETCH(QString, ending);

    QProcess program;
    program.start(QStringLiteral(MORVEK_APP));
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished();
    });
    const std::optional<QString> window =
        xdotool::run(QStringLiteral("search --sync --onlyvisible --name Morvek"));
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(xdotool::run(QStringLiteral("getactivewindow")).value_or(QString()),
                              *window, 20'000);

    QVERIFY(xdotool::run(ending));
    QVERIFY(program.waitForFinished(20'000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestEnding)
#include "tst_ending.moc"
