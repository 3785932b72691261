/*
 * Logs what the X server reports about windows, each log on a connection it opens for itself:
 * SizeLog the sizes of one window, FrameLog where the root's children are shown. Each constructor
 * selects the events and then makes a round trip, so watching has begun once it returns. Each
 * query makes another round trip and drains every queued event into the log's state before
 * answering. The state carries over between calls, so each answer covers everything since
 * construction.
 */
#include "xwatch.h"

#include "wmview.h"

#include <cstdlib>

namespace xwatch {

namespace {

// Once the server has answered, every event it sent before has come in.
void roundTrip(xcb_connection_t *connection)
{
    // The reply comes only after every earlier event, so waiting for it is enough; its content is
    // unused and it is freed at once.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

SizeLog::SizeLog(xcb_window_t window)
    : m_connection(xcb_connect(nullptr, nullptr))
    , m_window(window)
{
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Structure notify on the window itself brings its own ConfigureNotify along with other
    // notices, which sizes() passes over.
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
    // Polling never blocks; the round trip above ensures everything sent so far is already queued.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The high bit marks an event that another client made up and sent.
        if (event->response_type == XCB_CONFIGURE_NOTIFY) {
            const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            // A notice of 200 by 100 for this window appends QSize(200, 100).
            if (configure->window == m_window)
                m_sizes << QSize(configure->width, configure->height);
        }
        std::free(event);
    }
    // The whole log since construction, not only what came since the last call.
    return m_sizes;
}

FrameLog::FrameLog()
    : m_connection(xcb_connect(nullptr, nullptr))
{
    // SubstructureNotify on the first screen's root brings create, configure, map and unmap
    // notices for every top-level window.
    const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, rootWindow, XCB_CW_EVENT_MASK, &mask);
    roundTrip(m_connection);
}

FrameLog::~FrameLog()
{
    xcb_disconnect(m_connection);
}

QList<QRect> FrameLog::places(xcb_window_t window)
{
    roundTrip(m_connection);
    // The server's width and height leave out the border, so the rectangle grows by it on both
    // sides: at (10, 20), 100 by 50 with border 2 gives QRect(10, 20, 104, 54).
    const auto outer = [](int x, int y, int width, int height, int border) {
        return QRect(x, y, width + 2 * border, height + 2 * border);
    };
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        switch (event->response_type) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            // A window's first place is kept until it is mapped.
            m_current[created->window] = outer(created->x, created->y, created->width,
                                               created->height, created->border_width);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *moved = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            const QRect place = outer(moved->x, moved->y, moved->width, moved->height,
                                      moved->border_width);
            m_current[moved->window] = place;
            // An unmapped window's moves only update where it is.
            if (m_mapped.contains(moved->window))
                m_shown.append({moved->window, place});
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto *mapped = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            m_mapped.insert(mapped->window);
            // Without an earlier create or configure notice, value() gives an empty QRect.
            m_shown.append({mapped->window, m_current.value(mapped->window)});
            break;
        }
        case XCB_UNMAP_NOTIFY:
            // Later moves go unlogged until the window is mapped again.
            m_mapped.remove(reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window);
            break;
        default:
            break;
        }
        std::free(event);
    }
    // Only entries for the window id returned at this moment are kept, oldest first.
    const xcb_window_t frame = wmview::frameWindow(window);
    QList<QRect> places;
    for (const auto &[shown, place] : m_shown) {
        if (shown == frame)
            places << place;
    }
    return places;
}

} // namespace xwatch
