#include "platform/x11frame.h"

#include "platform/x11connection.h"

#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstring>

namespace platform {

namespace {

// _MOTIF_WM_HINTS, as window managers read it: which fields count, then the
// functions the user may apply to the window and the decorations around it.
enum : std::uint32_t { functionsField = 1u << 0, decorationsField = 1u << 1 };
enum : std::uint32_t { functionMove = 1u << 2 };
enum : std::uint32_t { decorationBorder = 1u << 1, decorationTitle = 1u << 3 };

xcb_intern_atom_cookie_t internAtom(xcb_connection_t *connection, const char *name)
{
    return xcb_intern_atom(connection, false, static_cast<std::uint16_t>(std::strlen(name)), name);
}

} // namespace

std::unique_ptr<X11Frame> X11Frame::create(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return nullptr;
    const auto id = static_cast<xcb_window_t>(window->winId());

    // All questions go out before any answer is awaited: one round trip.
    const auto motifCookie = internAtom(connection, "_MOTIF_WM_HINTS");
    const auto requestCookie = internAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const auto extentsCookie = internAtom(connection, "_NET_FRAME_EXTENTS");
    const auto geometryCookie = xcb_get_geometry(connection, id);
    const auto attributesCookie = xcb_get_window_attributes(connection, id);
    const X11Reply<xcb_intern_atom_reply_t> motif(
        xcb_intern_atom_reply(connection, motifCookie, nullptr));
    const X11Reply<xcb_intern_atom_reply_t> request(
        xcb_intern_atom_reply(connection, requestCookie, nullptr));
    const X11Reply<xcb_intern_atom_reply_t> extents(
        xcb_intern_atom_reply(connection, extentsCookie, nullptr));
    const X11Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    const X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, attributesCookie, nullptr));
    if (!motif || !request || !extents || !geometry || !attributes)
        return nullptr;

    // Qt writes these hints when it creates the window and again only when
    // the window's flags change, which this window's never do.
    const std::array<std::uint32_t, 5> hints{functionsField | decorationsField, functionMove,
                                             decorationBorder | decorationTitle, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motif->atom, motif->atom, 32,
                        hints.size(), hints.data());

    // The answer comes as the frame's widths set on the window, most often
    // while the rest of the window is built; a window manager slow to answer
    // keeps nothing waiting.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request->atom;
    xcb_send_event(connection, false, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);

    return std::unique_ptr<X11Frame>(
        new X11Frame(window, connection, extents->atom, attributes->your_event_mask));
}

X11Frame::X11Frame(QWidget *window, xcb_connection_t *connection, std::uint32_t extentsAtom,
                   std::uint32_t eventMask)
    : m_window(window)
    , m_connection(connection)
    , m_extentsAtom(extentsAtom)
    , m_eventMask(eventMask)
{
}

std::optional<QMargins> X11Frame::extents() const
{
    const X11Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, false,
                                                static_cast<xcb_window_t>(m_window->winId()),
                                                m_extentsAtom, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return {};
    // Left, right, top, bottom, in the screen's pixels.
    const auto *widths = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    const qreal ratio = m_window->devicePixelRatioF();
    const auto scaled = [ratio](std::uint32_t width) { return qRound(width / ratio); };
    return QMargins(scaled(widths[0]), scaled(widths[2]), scaled(widths[1]), scaled(widths[3]));
}

bool X11Frame::isExtentsNotice(const void *event) const
{
    const auto *generic = static_cast<const xcb_generic_event_t *>(event);
    if ((generic->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notice = static_cast<const xcb_property_notify_event_t *>(event);
    return notice->window == static_cast<xcb_window_t>(m_window->winId())
           && notice->atom == m_extentsAtom && notice->state == XCB_PROPERTY_NEW_VALUE;
}

void X11Frame::keepSize()
{
    // A window manager may make any window full screen, whatever it asks
    // for; IceWM does so from its Alt+F11. Once resizing is redirected to
    // this program, which lets such requests drop, the window keeps its size
    // whoever asks: the frame may grow, the inside does not. Qt chose the
    // events when it made the window and chooses them again only when the
    // window's flags change, which this window's never do. Only one client
    // can redirect resizing; should another have done so, this does without.
    const std::uint32_t eventMask = m_eventMask | XCB_EVENT_MASK_RESIZE_REDIRECT;
    const auto window = static_cast<xcb_window_t>(m_window->winId());
    xcb_discard_reply(m_connection,
                      xcb_change_window_attributes_checked(m_connection, window,
                                                           XCB_CW_EVENT_MASK, &eventMask)
                          .sequence);
    xcb_flush(m_connection);
}

} // namespace platform
