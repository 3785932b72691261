/*
 * A reader thread blocks in xcb_wait_for_event, stamps each event with monotonicNs() and appends
 * it under the mutex to a queue that next() empties in order. The destructor stops the thread with
 * a client message to an unmapped input-only window of its own, which the reader recognises.
 */
#include "bench/stampedevents.h"

#include <time.h>

#include <chrono>

std::int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 500 ns give 2000000000500, well within 64 bits.
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

StampedEvents::StampedEvents(xcb_connection_t *connection, xcb_window_t root)
    : m_connection(connection)
    , m_stop(xcb_generate_id(connection))
{
    xcb_create_window(connection, 0, m_stop, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Flushed so that the window exists on the server before the reader starts.
    xcb_flush(connection);
    m_reader = std::thread(&StampedEvents::read, this);
}

StampedEvents::~StampedEvents()
{
    // Sent with no event mask, the message goes to the window's creator: us.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_stop;
    xcb_send_event(m_connection, false, m_stop, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    xcb_destroy_window(m_connection, m_stop);
    xcb_flush(m_connection);
    m_reader.join();
}

void StampedEvents::read()
{
    for (;;) {
        xcb_generic_event_t *event = xcb_wait_for_event(m_connection);
        // Stamped before taking the lock, so a caller holding it does not delay the stamp.
        const std::int64_t ns = monotonicNs();
        const std::lock_guard lock(m_mutex);
        if (!event) {
            m_broken = true;
            m_arrived.notify_all();
            return;
        }
        // The 0x7f mask drops the flag that marks an event sent by a client, as the stop message
        // is.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
            && reinterpret_cast<xcb_client_message_event_t *>(event)->window == m_stop) {
            std::free(event);
            return;
        }
        m_events.push_back({{event, &std::free}, ns});
        m_arrived.notify_all();
    }
}

StampedEvents::Event StampedEvents::next(std::int64_t deadlineNs)
{
    // Whatever this thread still sends must reach the server before it waits.
    xcb_flush(m_connection);
    std::unique_lock lock(m_mutex);
    // deadlineNs is in monotonicNs() units and is read as a steady_clock time point.
    const auto deadline = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadlineNs));
    m_arrived.wait_until(lock, deadline, [this] { return !m_events.empty() || m_broken; });
    if (m_events.empty())
        return {};
    Event event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}
