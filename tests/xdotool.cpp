/*
 * Runs the xdotool program with space-separated arguments and returns its trimmed standard output.
 */
#include "xdotool.h"

#include <QProcess>

namespace xdotool {

std::optional<QString> run(const QString &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments.split(u' ', Qt::SkipEmptyParts));
    // Failure covers a start error, a timeout, a crash or a non-zero exit code.
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning("xdotool %s failed: %s %s", qPrintable(arguments),
                 qPrintable(process.errorString()), process.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace xdotool
