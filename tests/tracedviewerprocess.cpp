/*
 * Runs the traced viewer as a child process and collects its standard output, one entry per line,
 * for a test to query. Lines are read only when a method calls readLines, so each waiting method
 * polls it inside QTest::qWaitFor, which keeps the test's own events running meanwhile. next()
 * keeps a cursor so that successive waits match lines in their order; linesMatching and report
 * look at every line read so far. release needs window() to have seen the viewer's first line.
 */
#include "tracedviewerprocess.h"

#include "xdotool.h"

#include <QRegularExpression>
#include <QTest>

#include <signal.h>

namespace {

// Every wait gives up after 20 seconds; then next returns nothing and the other waits return
// false.
constexpr int timeoutMs = 20'000;

} // namespace

TracedViewerProcess::TracedViewerProcess(const QStringList &options)
{
    m_process.start(QStringLiteral(TRACED_VIEWER), options);
}

TracedViewerProcess::~TracedViewerProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

std::optional<QString> TracedViewerProcess::next(const QString &pattern)
{
    // Anchored, so the pattern must match a whole line: "key 13" does not match "key 13 n=2".
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    std::optional<QString> found;
    const bool told = QTest::qWaitFor(
        [&] {
            readLines();
            // The search starts at the cursor, so a line matched or passed over by an earlier call
            // is never matched again.
            for (qsizetype i = m_next; i < m_lines.size(); ++i) {
                if (expression.match(m_lines[i]).hasMatch()) {
                    m_next = i + 1;
                    found = m_lines[i];
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return told ? found : std::nullopt;
}

QString TracedViewerProcess::window()
{
    if (m_window.isEmpty()) {
        const QRegularExpression line(QStringLiteral("^window (\\d+)$"));
        const bool told = QTest::qWaitFor(
            [&] {
                readLines();
                // Only the first line counts, since the viewer tells its window first; value(0) is
                // empty while nothing has been read, which never matches.
                const QRegularExpressionMatch match = line.match(m_lines.value(0));
                m_window = match.captured(1);
                return match.hasMatch();
            },
            timeoutMs);
        if (!told)
            qWarning("The traced viewer told no window");
    }
    return m_window;
}

bool TracedViewerProcess::waitUntilActive()
{
    // Looks at all lines, not only those after the cursor, and leaves the cursor where it is.
    return QTest::qWaitFor([&] { return !linesMatching(QStringLiteral("active")).isEmpty(); },
                           timeoutMs);
}

bool TracedViewerProcess::release()
{
    const QString form = window();
    if (form.isEmpty())
        return false;
    QProcess xprop;
    // The viewer watches only for the property being set; the value written does not matter to it.
    xprop.start(QStringLiteral("xprop"), {"-id", form, "-f", "_MORVEK_GO", "8s", "-set",
                                          "_MORVEK_GO", "go"});
    return xprop.waitForFinished() && xprop.exitStatus() == QProcess::NormalExit
           && xprop.exitCode() == 0;
}

bool TracedViewerProcess::sendTypedAhead(const QString &input)
{
    const auto pid = static_cast<pid_t>(m_process.processId());
    if (pid <= 0) // not running: a signal to 0 would stop this test instead
        return false;
    ::kill(pid, SIGSTOP);
    // While the viewer is stopped it reads nothing, so all the input waits at the X server and
    // reaches it together after SIGCONT, as typed ahead.
    const bool sent = xdotool::run(input).has_value();
    ::kill(pid, SIGCONT);
    return sent;
}

bool TracedViewerProcess::endedWithStatusZero()
{
    const bool finished = m_process.waitForFinished(timeoutMs);
    readLines();
    // Read after the wait so that lines printed just before exit, such as the last one, are kept.
    return finished && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QStringList TracedViewerProcess::linesAfterWaitedFor() const
{
    QStringList lines;
    for (qsizetype i = m_next; i < m_lines.size(); ++i) {
        // Ticks and the active notice can come at any moment, so they are left out.
        if (!m_lines[i].startsWith(u"tick ") && m_lines[i] != u"active")
            lines << m_lines[i];
    }
    return lines;
}

QStringList TracedViewerProcess::linesMatching(const QString &pattern)
{
    readLines();
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    QStringList lines;
    for (const QString &line : std::as_const(m_lines)) {
        if (expression.match(line).hasMatch())
            lines << line;
    }
    return lines;
}

QByteArray TracedViewerProcess::report()
{
    readLines();
    QStringList lines = m_lines;
    lines.removeIf([](const QString &line) { return line.startsWith(u"tick "); });
    // Errors build up across calls, since reading standard error consumes it.
    m_errors += m_process.readAllStandardError();
    return "output without ticks:\n" + lines.join(u'\n').toUtf8() + "\nerrors:\n" + m_errors;
}

void TracedViewerProcess::readLines()
{
    // Only whole lines are taken; a partial line waits for its newline, which chopped(1) then
    // drops.
    while (m_process.canReadLine())
        m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
}
