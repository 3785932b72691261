#pragma once

#include <xcb/xcb.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// Nanoseconds of the monotonic clock.
std::int64_t monotonicNs();

// The events of a connection, each with the moment it came in. A thread of
// its own waits for them, so that an event that comes in while the caller
// waits for a reply on the same connection is stamped when it comes, not
// when the caller gets to it.
class StampedEvents
{
public:
    struct Event
    {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{nullptr, &std::free};
        std::int64_t ns = 0;
    };

    StampedEvents(xcb_connection_t *connection, xcb_window_t root);
    ~StampedEvents();

    StampedEvents(const StampedEvents &) = delete;
    StampedEvents &operator=(const StampedEvents &) = delete;

    // The next event in the order the server sent them; a null event once
    // the deadline has passed or the connection is broken.
    Event next(std::int64_t deadlineNs);

private:
    void read();

    xcb_connection_t *m_connection;
    xcb_window_t m_stop; // an unmapped window of ours; a message to it ends the reading
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<Event> m_events;
    bool m_broken = false;
    std::thread m_reader;
};
