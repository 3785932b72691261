#include "platform/ticktimer.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

// A QTimer rounds each wait up to a whole millisecond after the work of the
// tick, so at 1 ms it falls well short of 1000 ticks a second. A timerfd keeps
// its own cadence in the kernel, and its descriptor wakes the event loop the
// moment it expires.

namespace platform {

TickTimer::TickTimer(QObject *parent, int interval)
    : QObject(parent)
    , m_fd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (m_fd < 0)
        qFatal("Cannot create the tick timer: %s", std::strerror(errno));
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TickTimer::expired);
    setInterval(interval);
}

TickTimer::~TickTimer()
{
    delete m_notifier;
    ::close(m_fd);
}

void TickTimer::setInterval(int milliseconds)
{
    if (milliseconds < 0 || milliseconds > maxInterval)
        qFatal("Invalid timer interval %d", milliseconds);
    m_interval = milliseconds;
    const timespec period{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
    const itimerspec timing{period, period}; // all zero disarms the timer
    // Re-arming also clears the expirations counted under the old interval.
    timerfd_settime(m_fd, 0, &timing, nullptr);
}

void TickTimer::expired()
{
    std::uint64_t expirations = 0;
    if (::read(m_fd, &expirations, sizeof expirations) != sizeof expirations)
        return; // nothing due: re-armed since the descriptor became readable
    emit timer();
}

} // namespace platform
