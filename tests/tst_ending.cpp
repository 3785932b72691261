#include "xdotool.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <signal.h>

namespace {

// The traced viewer (tracedviewer.cpp) in a process of its own, on the X
// server of this test, and the lines it has told so far.
class TracedViewer
{
public:
    explicit TracedViewer(const QStringList &options)
    {
        m_process.start(QStringLiteral(TRACED_VIEWER), options);
    }

    ~TracedViewer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits for the next line that matches the pattern in full, after the
    // line last waited for.
    bool waitFor(const QString &pattern)
    {
        const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
        return QTest::qWaitFor(
            [&] {
                readLines();
                for (qsizetype i = m_next; i < m_lines.size(); ++i) {
                    if (expression.match(m_lines[i]).hasMatch()) {
                        m_next = i + 1;
                        return true;
                    }
                }
                return false;
            },
            20'000);
    }

    // Sends the input in one piece while the program stands still, so that
    // all of it waits for the program together, typed ahead of its handling.
    bool sendTypedAhead(const QString &input)
    {
        const auto pid = static_cast<pid_t>(m_process.processId());
        if (pid <= 0) // not running: a signal to 0 would stop this test instead
            return false;
        ::kill(pid, SIGSTOP);
        const bool sent = xdotool::run(input).has_value();
        ::kill(pid, SIGCONT);
        return sent;
    }

    // Waits until the program has ended by itself, and tells whether it
    // ended normally with status 0.
    bool endedWithStatusZero()
    {
        const bool finished = m_process.waitForFinished(20'000);
        readLines();
        return finished && m_process.exitStatus() == QProcess::NormalExit
               && m_process.exitCode() == 0;
    }

    bool running() const { return m_process.state() == QProcess::Running; }

    // The lines after the one last waited for, leaving out the ticks.
    QStringList linesAfterWaitedFor() const
    {
        QStringList lines;
        for (qsizetype i = m_next; i < m_lines.size(); ++i) {
            if (!m_lines[i].startsWith(u"tick "))
                lines << m_lines[i];
        }
        return lines;
    }

    QString lastLine() const { return m_lines.value(m_lines.size() - 1); }

    // What the program told, for a failure message.
    QByteArray report()
    {
        readLines();
        QStringList lines = m_lines;
        lines.removeIf([](const QString &line) { return line.startsWith(u"tick "); });
        m_errors += m_process.readAllStandardError();
        return "output without ticks:\n" + lines.join(u'\n').toUtf8() + "\nerrors:\n" + m_errors;
    }

private:
    void readLines()
    {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
    }

    QProcess m_process;
    QStringList m_lines;
    qsizetype m_next = 0;
    QByteArray m_errors;
};

} // namespace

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
    static void play(TracedViewer &viewer, const QStringList &options, const QStringList &steps);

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

// Waits until the viewer has started, or is held inside start-up, then plays
// the steps.
void TestEnding::play(TracedViewer &viewer, const QStringList &options, const QStringList &steps)
{
    const bool holds = options.contains(u"--hold-startup");
    QVERIFY2(viewer.waitFor(holds ? "holding 1" : "started n=1"), viewer.report());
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
    QTest::newRow("Esc inside start-up: the other slots are never filled")
        << QStringList{"--hold-startup"} << QStringList() << esc << endsOnEsc;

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
    QTest::newRow("double-click inside start-up: the other slots are never filled")
        << QStringList{"--hold-startup"} << QStringList() << doubleClick
        << QStringList{"arrives move", "move nm=0 n=0 interval=1"} + press
               + QStringList{"click nm=1 n=0", "arrives dblclick"};
}

void TestEnding::endsAtOnce()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, steps);
    QFETCH(QString, ending);
    QFETCH(QStringList, told);

    TracedViewer viewer(options);
    play(viewer, options, steps);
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
    QTest::newRow("a command key inside start-up is handled there, then start-up goes on")
        << QStringList{"--hold-startup"}
        << QStringList{"key comma => key 44 n=3", "=> started n=1"};
}

void TestEnding::goesOn()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, steps);

    TracedViewer viewer(options);
    play(viewer, options, steps);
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
