#include "framematcher.h"
#include "xdotool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QThread>

#include <optional>

// The built program on a real X server with a window manager, driven only
// from outside as a user would drive it: keys and the pointer through
// xdotool, what it shows read back from the screen and matched against the
// frames decoded from their files.
//
// A session is a list of tokens separated by spaces, played against a
// program that has just shown its first frame, slot 2:
//   +k, -k      the next frame shown is k slots forward or back from the last
//   still       the frame shown does not change for a few ticks
//   rests       the frame comes to a stand, on any slot
//   runs        frames change every millisecond or so
//   <chars>     the characters typed, right after the last change seen
//   esc         the Esc key
//   in, out     the pointer moves onto the picture area, or off the window
//   right, left, down, up   the pointer moves that way over the area
//   press, release          the left button goes down, or up
//   click       a click on the area (the pointer moves onto it first)
//   dblclick    a double-click on the area
//   ends        the program ends by itself with status 0
class TestAcceptance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowAsTheWindowManagerSeesIt();
    void emptyThenForwardAboutEveryHalfSecond();
    void session_data();
    void session();

private:
    static QString run(const QString &program, const QStringList &arguments);
    static void input(const QString &xdotoolArguments);
    QString xprop(const QString &property) const;
    int shownSlot() const;
    std::optional<int> nextSlot(int timeoutMs) const;
    void act(const QString &token);
    void stepBy(int offset);
    void staysStill();
    void comesToRest();
    void runsFast();
    void endsWithStatusZero();
    void pointerIn();
    void clickOnTheArea(int times);
    void pointerTo(const QString &where);
    void pointerBy(int dx, int dy);
    int stillFor() const;

    std::optional<FrameMatcher> m_matcher;
    QProcess m_program;
    QString m_window;   // the X window id of the program's top-level window
    int m_slot = 0;     // the frame slot seen last
    bool m_fast = false;   // a pointer move over the area has set 1 ms ticks
    bool m_inside = false; // the pointer is over the picture area
};

namespace {

constexpr int timeoutMs = 10'000;
constexpr int pollMs = 20; // between screenshots, to leave the program the processor
constexpr QPoint pointerSpot(300, 200); // where the pointer goes onto the area
constexpr int moveStep = 40;

int wrapped(int slot)
{
    return (slot + 7) % 8 + 1;
}

QString expectedTitle()
{
    return QString(18, u' ') + "Morvek CVJ (Constant Velocity Joint)" + QString(16, u' ')
           + "double sided yoke support" + QString(16, u' ') + "shafts' angle:  20 degrees"
           + QString(22, u' ') + "Use: Mouse , . / ESC";
}

} // namespace

void TestAcceptance::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(QFileInfo(MORVEK_PROGRAM).isExecutable());
    m_matcher.emplace(MORVEK_FRAMES, QApplication::palette().window().color());
    // Frames that differ in fewer sampled pixels than this cannot be told
    // apart reliably, and neither can a frame and the empty area.
    QVERIFY2(m_matcher->separation() >= 100, qPrintable(QString::number(m_matcher->separation())));
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
}

void TestAcceptance::init()
{
    // The pointer waits off the window, its button up whatever a failed
    // session left: a move over the window would change the tick interval
    // before the test means to.
    input("mouseup 1 mousemove 0 0");
    m_slot = FrameMatcher::unclear;
    m_fast = false;
    m_inside = false;
    m_program.start(MORVEK_PROGRAM, {});
    QVERIFY(m_program.waitForStarted());
    const QString pid = QString::number(m_program.processId());
    QElapsedTimer clock;
    clock.start();
    while ((m_window = run("xdotool", {"search", "--onlyvisible", "--pid", pid}).trimmed()).isEmpty()) {
        QVERIFY2(clock.elapsed() < timeoutMs, "the program shows no window");
        QThread::msleep(pollMs);
    }
    QVERIFY2(!m_window.contains(u'\n'), "the program shows more than one window");
}

void TestAcceptance::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
}

QString TestAcceptance::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs))
        qFatal("%s did not finish", qPrintable(program));
    return QString::fromUtf8(process.readAllStandardOutput());
}

void TestAcceptance::input(const QString &xdotoolArguments)
{
    QVERIFY2(xdotool::run(xdotoolArguments), qPrintable("xdotool " + xdotoolArguments));
}

QString TestAcceptance::xprop(const QString &property) const
{
    return run("xprop", {"-id", m_window, "-notype", property}).trimmed();
}

int TestAcceptance::shownSlot() const
{
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(m_window.toULongLong(), 0, 0,
                                                                      1000, 500);
    return m_matcher->slotOf(shot.toImage());
}

std::optional<int> TestAcceptance::nextSlot(int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const int slot = shownSlot();
        if (slot != FrameMatcher::unclear && slot != m_slot)
            return slot;
        QThread::msleep(pollMs);
    }
    return std::nullopt;
}

void TestAcceptance::windowAsTheWindowManagerSeesIt()
{
    QCOMPARE(run("xdotool", {"getwindowname", m_window}), expectedTitle() + u'\n');
    QCOMPARE(xprop("WM_NAME"), "WM_NAME = \"" + expectedTitle() + u'"');

    const QString normal = xprop("WM_NORMAL_HINTS");
    QVERIFY2(normal.contains("minimum size: 1000 by 500"), qPrintable(normal));
    QVERIFY2(normal.contains("maximum size: 1000 by 500"), qPrintable(normal));

    // flags, functions, decorations, ...: the functions are listed, and none
    // of them closes, minimizes or maximizes the window.
    const QStringList motif = xprop("_MOTIF_WM_HINTS").section(u'=', 1).split(u',');
    QVERIFY2(motif.size() >= 2, qPrintable(motif.join(u',')));
    enum : uint { functionsSet = 1 };
    enum : uint { funcAll = 1, funcMinimize = 8, funcMaximize = 16, funcClose = 32 };
    QVERIFY(motif[0].trimmed().toUInt(nullptr, 16) & functionsSet);
    QCOMPARE(motif[1].trimmed().toUInt(nullptr, 16) & (funcAll | funcMinimize | funcMaximize | funcClose),
             0u);

    // The frame is centred on the screen, title bar and all: the margins on
    // either side differ by at most 2 pixels. A window manager slow to tell
    // the frame's widths sees the window moved there once it has framed it.
    QTRY_VERIFY_WITH_TIMEOUT(xprop("_NET_FRAME_EXTENTS").contains(u'='), timeoutMs); // framed
    QList<int> widths; // left, right, top, bottom
    for (const QString &width : xprop("_NET_FRAME_EXTENTS").section(u'=', 1).split(u','))
        widths << width.trimmed().toInt();
    QCOMPARE(widths.size(), 4);
    QString info;
    const auto field = [&info](const QString &name) {
        return QRegularExpression(name + ":\\s+(-?\\d+)").match(info).captured(1).toInt();
    };
    const auto marginsDiffer = [&] {
        info = run("xwininfo", {"-id", m_window});
        const QRect frame = QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                                  field("Width"), field("Height"))
                                .adjusted(-widths[0], -widths[2], widths[1], widths[3]);
        const QSize screen = QGuiApplication::primaryScreen()->size();
        return QPoint(2 * frame.x() + frame.width() - screen.width(),
                      2 * frame.y() + frame.height() - screen.height());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(qAbs(marginsDiffer().x()) <= 2 && qAbs(marginsDiffer().y()) <= 2,
                              qPrintable(info), timeoutMs);
    QCOMPARE(field("Width"), 1000);
    QCOMPARE(field("Height"), 500);
    // This window manager centres a new window of its own accord, so the
    // program's own request for the place is read too: the inside where it
    // now stands.
    const QString location = QStringLiteral("specified location: %1, %2")
                                 .arg(field("Absolute upper-left X"))
                                 .arg(field("Absolute upper-left Y"));
    QVERIFY2(xprop("WM_NORMAL_HINTS").contains(location), qPrintable(xprop("WM_NORMAL_HINTS")));
}

void TestAcceptance::emptyThenForwardAboutEveryHalfSecond()
{
    // The first clear picture of the window is the empty area: it is
    // painted at once, well before the first tick 500 ms after start.
    QCOMPARE(nextSlot(timeoutMs), std::optional<int>(FrameMatcher::background));
    m_slot = FrameMatcher::background;

    QList<int> shown;
    QElapsedTimer clock;
    QList<qint64> changes;
    clock.start();
    while (shown.size() < 5) {
        const std::optional<int> slot = nextSlot(timeoutMs);
        QVERIFY2(slot, "the frame stopped changing");
        shown << *slot;
        changes << clock.elapsed();
        m_slot = *slot;
    }
    QCOMPARE(shown, QList<int>({2, 3, 4, 5, 6}));
    // Loosely about 500 ms a tick: far from 1 ms, far from a stall.
    const double spacing = double(changes.last() - changes.first()) / (changes.size() - 1);
    QVERIFY2(spacing > 300 && spacing < 1500, qPrintable(QString::number(spacing)));
}

void TestAcceptance::session_data()
{
    QTest::addColumn<QString>("script");

    QTest::newRow("'.' in the first run steps one forward and stands; '/' steps back")
        << ". +1 still / -1 still";
    QTest::newRow("'/' in the first run steps one back and stands") << "/ -1 still";
    QTest::newRow("'-' runs backward, two back first; '.' stops it in place")
        << "- -2 -1 -1 . still";
    QTest::newRow("',' runs forward, two forward first; '/' stops it in place")
        << "- -2 , +2 +1 / still";
    QTest::newRow("only the last key before a tick acts") << "-, +2 +1";
    QTest::newRow("a pointer move in speed mode makes the ticks come every millisecond")
        << "+1 in runs";
    QTest::newRow("moves step by hand after a click; the second click resumes the run")
        << ", +2 click runs right rests right +1 still down +1 still left -1 still up -1 still "
           "click runs";
    QTest::newRow("a second click brings back a standstill and speed mode")
        << ". +1 still click still right +1 still left -1 still click still right still";
    QTest::newRow("a move with the button held steps; a release off the window is no click")
        << "- -2 click runs right rests press right +1 out -1 release in +1 still click runs";
    QTest::newRow("Esc ends the program with status 0") << "+1 esc ends";
    QTest::newRow("a double-click ends the program with status 0") << "+1 dblclick ends";
}

void TestAcceptance::session()
{
    QFETCH(QString, script);

    // From the moment the first tick shows slot 2.
    QElapsedTimer clock;
    clock.start();
    while ((m_slot = shownSlot()) != 2) {
        QVERIFY2(clock.elapsed() < timeoutMs, "the first tick never showed slot 2");
        QThread::msleep(pollMs);
    }
    const QStringList tokens = script.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        act(tokens[i]);
        if (QTest::currentTestFailed()) {
            qInfo("failed at token %lld, '%s'", qlonglong(i + 1), qPrintable(tokens[i]));
            return;
        }
    }
}

void TestAcceptance::act(const QString &token)
{
    bool isStep = false;
    const int step = token.toInt(&isStep);
    if (isStep)
        stepBy(step);
    else if (token == u"still")
        staysStill();
    else if (token == u"rests")
        comesToRest();
    else if (token == u"runs")
        runsFast();
    else if (token == u"ends")
        endsWithStatusZero();
    else if (token == u"esc")
        input("key Escape");
    else if (token == u"in")
        pointerIn();
    else if (token == u"out")
        pointerTo("0 0");
    else if (token == u"right")
        pointerBy(moveStep, 0);
    else if (token == u"left")
        pointerBy(-moveStep, 0);
    else if (token == u"down")
        pointerBy(0, moveStep);
    else if (token == u"up")
        pointerBy(0, -moveStep);
    else if (token == u"press")
        input("mousedown 1");
    else if (token == u"release")
        input("mouseup 1");
    else if (token == u"click")
        clickOnTheArea(1);
    else if (token == u"dblclick")
        clickOnTheArea(2);
    else if (token.contains(QRegularExpression("^[-+,./*]+$")))
        input("type --delay 0 -- " + token);
    else
        QFAIL(qPrintable("unknown token " + token));
}

void TestAcceptance::pointerIn()
{
    if (m_inside)
        return;
    pointerTo(QStringLiteral("--window %1 %2 %3").arg(m_window).arg(pointerSpot.x()).arg(pointerSpot.y()));
    m_inside = true;
    // Every place over the picture area gives an interval of 1 ms in speed
    // mode; the sessions only ever come onto it in speed mode.
    m_fast = true;
}

void TestAcceptance::clickOnTheArea(int times)
{
    pointerIn();
    input(QStringList(times, QStringLiteral("mousedown 1 mouseup 1")).join(u' '));
}

void TestAcceptance::pointerTo(const QString &where)
{
    input("mousemove " + where);
    m_inside = false;
}

void TestAcceptance::pointerBy(int dx, int dy)
{
    input(QStringLiteral("mousemove_relative -- %1 %2").arg(dx).arg(dy));
}

int TestAcceptance::stillFor() const
{
    // Over a tick and a half at 500 ms; hundreds of ticks at 1 ms.
    return m_fast ? 300 : 800;
}

void TestAcceptance::stepBy(int offset)
{
    const std::optional<int> slot = nextSlot(timeoutMs);
    QVERIFY2(slot, "the frame did not change");
    QCOMPARE(*slot, wrapped(m_slot + offset));
    m_slot = *slot;
}

void TestAcceptance::staysStill()
{
    const std::optional<int> slot = nextSlot(stillFor());
    QVERIFY2(!slot, qPrintable(QStringLiteral("moved from %1 to %2").arg(m_slot).arg(slot.value_or(0))));
}

void TestAcceptance::comesToRest()
{
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer resting;
    resting.start();
    while (resting.elapsed() < stillFor()) {
        QVERIFY2(clock.elapsed() < timeoutMs, "the frames never came to a stand");
        const int slot = shownSlot();
        if (slot != FrameMatcher::unclear && slot != m_slot) {
            m_slot = slot;
            resting.restart();
        }
        QThread::msleep(pollMs);
    }
}

void TestAcceptance::runsFast()
{
    // Five different frames within 400 ms cannot come from ticks 500 ms apart.
    constexpr int window = 400;
    constexpr int distinct = 5;
    QList<std::pair<qint64, int>> seen;
    QElapsedTimer clock;
    clock.start();
    while (true) {
        QVERIFY2(clock.elapsed() < timeoutMs, "the frames do not change every millisecond");
        QThread::msleep(pollMs);
        const int slot = shownSlot();
        if (slot == FrameMatcher::unclear)
            continue; // torn between two frames: changing fast, but which?
        const qint64 now = clock.elapsed();
        seen.append({now, slot});
        while (seen.first().first < now - window)
            seen.removeFirst();
        QSet<int> recent;
        for (const auto &sighting : seen)
            recent.insert(sighting.second);
        if (recent.size() >= distinct)
            break;
    }
    m_slot = seen.last().second;
}

void TestAcceptance::endsWithStatusZero()
{
    QVERIFY2(m_program.waitForFinished(timeoutMs), "the program is still running");
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
}

QTEST_MAIN(TestAcceptance)
#include "tst_acceptance.moc"
