#include "xwatch.h"

#include <cstdlib>

namespace xwatch {

namespace {

// Once the server has answered, every event it sent before has come in.
void roundTrip(xcb_connection_t *connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

SizeLog::SizeLog(xcb_window_t window)
    : m_connection(xcb_connect(nullptr, nullptr))
    , m_window(window)
{
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_window, XCB_CW_EVENT_MASK, &mask);
    // Once the server has answered, it watches for this client.
    roundTrip(m_connection);
}

SizeLog::~SizeLog()
{
    xcb_disconnect(m_connection);
}

QList<QSize> SizeLog::sizes()
{
    roundTrip(m_connection);
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The high bit marks an event that another client made up and sent.
        if (event->response_type == XCB_CONFIGURE_NOTIFY) {
            const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            if (configure->window == m_window)
                m_sizes << QSize(configure->width, configure->height);
        }
        std::free(event);
    }
    return m_sizes;
}

} // namespace xwatch
