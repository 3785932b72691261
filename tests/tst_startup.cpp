#include "framematcher.h"
#include "tracedviewerprocess.h"
#include "xdotool.h"

#include <QApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <signal.h>

// Start-up on a real X server, in the order the program promises: the window
// is shown, start-up fills the frame slots at once, letting the events that
// wait run after each slot, real input included, and only then does the
// event loop deliver anything. Each case runs the traced viewer in a process
// of its own and watches it from outside.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fillRunsWaitingInput_data();
    void fillRunsWaitingInput();
    void startsWhileTheWindowManagerStands();

private:
    QString m_screenCentre;
};

namespace {

// What the viewer told, ticks and the window's id left out.
QStringList toldEvents(TracedViewerProcess &viewer)
{
    return viewer.linesMatching(QStringLiteral("(?!tick |window |active$).*"));
}

QString mapState(const QString &window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {"-id", window});
    xwininfo.waitForFinished();
    const QString info = QString::fromUtf8(xwininfo.readAllStandardOutput());
    return info.section(QStringLiteral("Map State: "), 1).section(u'\n', 0, 0);
}

// The windows the window manager has taken in, as it lists them on the root
// window; empty when it has none.
QString managedWindows()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST"});
    xprop.waitForFinished();
    return QString::fromUtf8(xprop.readAllStandardOutput()).section(u'#', 1).trimmed();
}

} // namespace

void TestStartup::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    m_screenCentre = QStringLiteral("%1 %2").arg(screen.width() / 2).arg(screen.height() / 2);
}

void TestStartup::init()
{
    // The window opens centred, under the pointer, which then clicks on the
    // picture area without moving first.
    QVERIFY(xdotool::run("mousemove " + m_screenCentre));
}

void TestStartup::fillRunsWaitingInput_data()
{
    QTest::addColumn<QString>("input");     // xdotool arguments, given while start-up is held
    QTest::addColumn<QStringList>("told");  // what the viewer tells, ticks left out
    QTest::addColumn<QString>("firstTick"); // the first tick after start-up; empty: it ends

    const QStringList press{"arrives press", "arrives release"};
    QTest::newRow("',' during start-up is run there, and start-up's command replaces it")
        << "key comma"
        << QStringList{"holding 1", "arrives key 44", "key 44 n=3", "started n=1"} << "tick 2";
    QTest::newRow("Esc during start-up ends it before the other slots are filled")
        << "key Escape" << QStringList{"holding 1", "arrives key 27"} << QString();
    // The window opened under the pointer, so the platform reports a move at
    // the place of the first press before the press itself.
    QTest::newRow("double-click during start-up: the click saves n unassigned, then it ends")
        << "click --repeat 2 --delay 40 1"
        << QStringList{"holding 1", "arrives move", "move nm=0 n=0 interval=1"} + press
               + QStringList{"click nm=1 n=0", "arrives dblclick"}
        << QString();
}

void TestStartup::fillRunsWaitingInput()
{
    QFETCH(QString, input);
    QFETCH(QStringList, told);
    QFETCH(QString, firstTick);

    // Held inside start-up's first event pass, the viewer runs no input of
    // its own: what is given now waits for start-up's passes after it.
    TracedViewerProcess viewer({QStringLiteral("--hold-startup")});
    QVERIFY2(viewer.waitFor("holding 1"), viewer.report());
    QVERIFY2(viewer.waitUntilActive(), viewer.report());
    QVERIFY(xdotool::run(input));
    QVERIFY(viewer.release());

    if (firstTick.isEmpty()) {
        QVERIFY2(viewer.endedWithStatusZero(), viewer.report());
        QCOMPARE(toldEvents(viewer), told);
        return;
    }
    QVERIFY2(viewer.waitFor("started n=1"), viewer.report());
    QCOMPARE(viewer.next("tick \\d"), firstTick);
    QCOMPARE(toldEvents(viewer), told);
}

void TestStartup::startsWhileTheWindowManagerStands()
{
    const auto manager = static_cast<pid_t>(qEnvironmentVariableIntValue("WINDOW_MANAGER_PID"));
    QVERIFY2(manager > 0, "no window manager named");
    // The window manager holds the whole server while it lets go of a
    // window; stopped then, it would hold it for good. The windows of the
    // cases before are let go of first.
    QTRY_COMPARE(managedWindows(), QString());
    // Stopped, the window manager maps no new window and gives it no focus.
    QCOMPARE(::kill(manager, SIGSTOP), 0);
    auto resume = qScopeGuard([manager] { ::kill(manager, SIGCONT); });

    TracedViewerProcess viewer({});
    QVERIFY2(viewer.waitFor("started n=1"), viewer.report());
    QCOMPARE(viewer.next("tick \\d"), QStringLiteral("tick 2"));
    QCOMPARE(viewer.next("tick \\d"), QStringLiteral("tick 3"));
    QCOMPARE(mapState(viewer.window()), QStringLiteral("IsUnMapped"));

    resume.dismiss();
    QCOMPARE(::kill(manager, SIGCONT), 0);
    QVERIFY2(viewer.waitUntilActive(), viewer.report());

    // Mapped at last, the window shows the frame the run has reached, never
    // the empty area.
    const FrameMatcher matcher(MORVEK_FRAMES, QApplication::palette().window().color());
    int shown = FrameMatcher::unclear;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shown = matcher.slotOf(QGuiApplication::primaryScreen()
                                    ->grabWindow(viewer.window().toULongLong(), 0, 0, 1000, 500)
                                    .toImage()))
            != FrameMatcher::unclear,
        10'000);
    QVERIFY2(shown != FrameMatcher::background, "the window shows no frame");
    // The viewer tells of a tick once its frame is on its way to the screen,
    // so the line may come a little after the frame.
    QTRY_VERIFY2(viewer.linesMatching("tick \\d").contains(QStringLiteral("tick %1").arg(shown)),
                 qPrintable(QStringLiteral("slot %1 shown, never ticked").arg(shown)));
    QVERIFY(shown != 2);

    // The window manager's activation came late, and started nothing again.
    QCOMPARE(viewer.linesMatching("started n=\\d+"), QStringList{"started n=1"});
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
