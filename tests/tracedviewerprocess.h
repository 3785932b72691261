#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

// The traced viewer (tracedviewer.cpp) in a process of its own, on the X
// server of the test, and the lines it has told so far.
class TracedViewerProcess
{
public:
    explicit TracedViewerProcess(const QStringList &options);
    ~TracedViewerProcess();

    // Waits for the next line that matches the pattern in full, after the
    // line last waited for, and returns it.
    std::optional<QString> next(const QString &pattern);
    bool waitFor(const QString &pattern) { return next(pattern).has_value(); }

    // The X window of the viewer's form, as it told it first.
    QString window();
    // Waits until the form has become the active window, with the keyboard
    // focus, so that keys typed from now on reach it.
    bool waitUntilActive();
    // Lets a viewer held inside start-up (--hold-startup) go on.
    bool release();

    // Sends the input in one piece while the program stands still, so that
    // all of it waits for the program together, typed ahead of its handling.
    bool sendTypedAhead(const QString &input);

    // Waits until the program has ended by itself, and tells whether it
    // ended normally with status 0.
    bool endedWithStatusZero();
    bool running() const { return m_process.state() == QProcess::Running; }

    // The lines after the one last waited for, leaving out the ticks and
    // the activation, whose moments the window manager decides.
    QStringList linesAfterWaitedFor() const;
    // Every line told so far that matches the pattern in full.
    QStringList linesMatching(const QString &pattern);
    QString lastLine() const { return m_lines.value(m_lines.size() - 1); }

    // What the program told, for a failure message.
    QByteArray report();

private:
    void readLines();

    QProcess m_process;
    QStringList m_lines;
    qsizetype m_next = 0;
    QByteArray m_errors;
    QString m_window;
};
