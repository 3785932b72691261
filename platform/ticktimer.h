#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// A timer on the user-interface thread that keeps whole-millisecond intervals
// exactly, down to 1 ms. Its ticks come at fixed points in time counted from
// the last setInterval(); a tick that is late does not push the later ones
// back, and ticks missed while the thread was busy are reported as one.
class TickTimer : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxInterval = 65535;

    // Starts counting at once.
    TickTimer(QObject *parent, int interval);
    ~TickTimer() override;

    int interval() const { return m_interval; }
    // 1 to maxInterval milliseconds; 0 stops the ticks. Every call restarts
    // the count, even with the interval already set.
    void setInterval(int milliseconds);

signals:
    void timer();

private:
    void expired();

    int m_fd = -1;
    int m_interval = 0;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
