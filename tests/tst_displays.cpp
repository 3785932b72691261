/*
 * Starts the shipped program with display variables set per case, and checks one of two outcomes
 * from outside. Each case's environment is the test's own with the four display variables removed,
 * then the case's settings applied, with placeholders filled from the compositor's variables that
 * initTestCase reads. In the cases that should open, a window owned by the program's process must
 * appear on the XWayland server while the program keeps running. In the cases that should refuse,
 * the program must end normally with code 1, write one matching line to standard error and nothing
 * to standard output.
 */
#include "xwindows.h"

#include <QProcess>
#include <QScopeGuard>
#include <QProcessEnvironment>
#include <QTest>

// Which display the program opens its window on, started as a user's desktop
// starts it: beside a Wayland compositor that offers XWayland
// (tests/wayland/with-weston.sh), with the display variables of the case.
// Where it can open no window fit for it, it says so in one line and ends
// with status 1, and never dies by a signal.
class TestDisplays : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensOnTheXServer_data();
    void opensOnTheXServer();
    void refusesInOneLine_data();
    void refusesInOneLine();

private:
    static void addColumns();
    QProcessEnvironment environment(const QStringList &settings) const;

    QString m_wayland;
    QString m_xwayland;
};

namespace {

// The program as it is shipped, started with the environment of a case and
// ended with the case.
class ShippedProgram : public QProcess
{
public:
    // The program starts here, so each case waits for it to start or to finish after building the
    // object.
    explicit ShippedProgram(const QProcessEnvironment &environment)
    {
        setProcessEnvironment(environment);
        start(QStringLiteral(MORVEK_APP));
    }
    ~ShippedProgram() override
    {
        // Runs on every way out of a case, including a failed check, so no program from one case
        // is left running into the next.
        kill();
        waitForFinished();
    }
};

// A display number that no server of the test machine holds.
const QString noServer = QStringLiteral(":4093");

} // namespace

void TestDisplays::initTestCase()
{
    // Both come from the wrapper script's environment; the cases need them to fill the
    // placeholders.
    m_wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    m_xwayland = qEnvironmentVariable("XWAYLAND_DISPLAY");
    QVERIFY2(!m_wayland.isEmpty() && !m_xwayland.isEmpty(),
             "run under tests/wayland/with-weston.sh");
}

void TestDisplays::addColumns()
{
    // "NAME=value"; the values <compositor> and <xwayland> stand for the
    // compositor's socket and its XWayland server.
    QTest::addColumn<QStringList>("settings");
}

QProcessEnvironment TestDisplays::environment(const QStringList &settings) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these removals the test's own DISPLAY would reach the program in cases such as "no
    // display at all".
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    for (const QString &setting : settings) {
        // Everything after the first '=', so "DISPLAY=:4093" gives ":4093".
        QString value = setting.section(u'=', 1);
        if (value == u"<compositor>")
            value = m_wayland;
        else if (value == u"<xwayland>")
            value = m_xwayland;
        environment.insert(setting.section(u'=', 0, 0), value);
    }
    return environment;
}

void TestDisplays::opensOnTheXServer_data()
{
    addColumns();
    QTest::newRow("Wayland session with XWayland: the X server, not Wayland")
        << QStringList{"DISPLAY=<xwayland>", "WAYLAND_DISPLAY=<compositor>",
                       "XDG_SESSION_TYPE=wayland"};
    QTest::newRow("Wayland compositor named without a session type")
        << QStringList{"DISPLAY=<xwayland>", "WAYLAND_DISPLAY=<compositor>"};
    QTest::newRow("the X server named as the platform") << QStringList{
        "DISPLAY=<xwayland>", "WAYLAND_DISPLAY=<compositor>", "XDG_SESSION_TYPE=wayland",
        "QT_QPA_PLATFORM=xcb"};
}

void TestDisplays::opensOnTheXServer()
{
    QFETCH(QStringList, settings);

    ShippedProgram program(environment(settings));
    QVERIFY(program.waitForStarted());
    // The test's own connection, used to find the program's window by its process id.
    xcb_connection_t *xwayland = xcb_connect(qPrintable(m_xwayland), nullptr);
    // The connection is closed on every return, failed checks included.
    const auto disconnect = qScopeGuard([&] { xcb_disconnect(xwayland); });
    QVERIFY(!xcb_connection_has_error(xwayland));
    // The wait also stops once the program has ended, so a refusal is reported at once below with
    // its error text instead of after the full timeout.
    QTRY_VERIFY2_WITH_TIMEOUT(xwindows::shownWindowOf(xwayland, program.processId())
                                  || program.state() != QProcess::Running,
                              "no window on the X server", 20'000);
    // On failure the message is whatever the program wrote to standard error.
    QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());
}

void TestDisplays::refusesInOneLine_data()
{
    addColumns();
    QTest::addColumn<QString>("reason");

    // The third column is a regular expression that the whole line after "morvek: " must match.
    QTest::newRow("Wayland session without XWayland")
        << QStringList{"WAYLAND_DISPLAY=<compositor>", "XDG_SESSION_TYPE=wayland"}
        << "no X server .*DISPLAY is not set.*Wayland.*";
    QTest::newRow("Wayland compositor alone, no session type")
        << QStringList{"WAYLAND_DISPLAY=<compositor>"}
        << "no X server .*DISPLAY is not set.*Wayland.*";
    QTest::newRow("Wayland named as the platform, though XWayland is there")
        << QStringList{"DISPLAY=<xwayland>", "WAYLAND_DISPLAY=<compositor>",
                       "XDG_SESSION_TYPE=wayland", "QT_QPA_PLATFORM=wayland"}
        << ".*does not run on Wayland.*QT_QPA_PLATFORM.*";
    QTest::newRow("no display at all") << QStringList() << "no X server .*DISPLAY is not set";
    QTest::newRow("DISPLAY names no server")
        << QStringList{"DISPLAY=" + noServer} << "cannot reach the X server of DISPLAY " + noServer;
    QTest::newRow("the X server named as the platform, and none there")
        << QStringList{"QT_QPA_PLATFORM=xcb"} << "no X server .*DISPLAY is not set";
    QTest::newRow("a platform named that cannot start")
        << QStringList{"QT_QPA_PLATFORM=wayland"}
        << "cannot open the window on the platform 'wayland' that QT_QPA_PLATFORM names";
}

void TestDisplays::refusesInOneLine()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, reason);

    ShippedProgram program(environment(settings));
    // The program must end by itself; a refusal never needs to be killed.
    QVERIFY(program.waitForFinished(20'000));

    const QString told = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 1, qPrintable(told));
    // Exactly one newline, and it is the last character, so the output is one line.
    QVERIFY2(told.endsWith(u'\n') && told.count(u'\n') == 1, qPrintable(told));
    // The anchored pattern must match the whole output, prefix and final newline included, e.g.
    // "morvek: no X server ... DISPLAY is not set\n".
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern("morvek: " + reason + "\n"))
                 .match(told)
                 .hasMatch(),
             qPrintable(told));
    // Nothing may go to standard output, only the single line to standard error.
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TestDisplays)
#include "tst_displays.moc"
