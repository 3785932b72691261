/*
 * Reads and changes window-manager state over the Qt application's own xcb connection, one
 * blocking round trip per call: each request is sent, its reply awaited at once and held in
 * platform::X11Reply. Property reads all go through property(), which fetches up to 1024 32-bit
 * units, and values<T>(), which keeps a value only when its item width matches T. atom() interns
 * the names used for both reads and requests. request() and waitUntilHandled() reach the window
 * manager through the root window, and ServerGrab holds other clients back around a caller's own
 * steps.
 */
#include "wmview.h"

#include "platform/x11connection.h"

#include <QGuiApplication>
#include <QtCore/qtestsupport_core.h>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace wmview {

namespace {

xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

template<typename T>
using Reply = platform::X11Reply<T>;

xcb_window_t root()
{
    // The root window of the connection's first screen.
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

Reply<xcb_get_property_reply_t> property(xcb_window_t window, const char *name, xcb_atom_t type)
{
    // Not deleted on read, read from offset 0 for at most 1024 32-bit units, so anything past 4096
    // bytes is cut off; a property of another type comes back with no value.
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
        connection(), xcb_get_property(connection(), false, window, atom(name), type, 0, 1024),
        nullptr));
}

template<typename T>
QList<T> values(const Reply<xcb_get_property_reply_t> &reply)
{
    // X gives the item width in bits, 8, 16 or 32, so char needs 8 and the 32-bit atom, window and
    // cardinal types need 32; a missing property has format 0 and yields nothing.
    if (!reply || reply->format != 8 * sizeof(T))
        return {};
    const auto *data = static_cast<const T *>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: three atoms are 12 bytes, and 12 / 4 gives 3 items.
    return QList<T>(data, data + xcb_get_property_value_length(reply.get()) / sizeof(T));
}

} // namespace

xcb_atom_t atom(const char *name)
{
    // only_if_exists is false, so an unknown name is created on the server rather than failing.
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection(),
        xcb_intern_atom(connection(), false, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    // XCB_ATOM_NONE when the request fails.
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArrayList atomNames(xcb_window_t window, const char *name)
{
    QByteArrayList names;
    // One round trip per atom; an atom whose name cannot be fetched is left out.
    for (xcb_atom_t value : values<xcb_atom_t>(property(window, name, XCB_ATOM_ATOM))) {
        const Reply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(connection(), xcb_get_atom_name(connection(), value), nullptr));
        if (reply)
            names << QByteArray(xcb_get_atom_name_name(reply.get()),
                                xcb_get_atom_name_name_length(reply.get()));
    }
    return names;
}

QList<std::uint32_t> cardinals(xcb_window_t window, const char *name)
{
    return values<std::uint32_t>(property(window, name, XCB_ATOM_CARDINAL));
}

QRect insideGeometry(xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr));
    // Translating the window's own (0, 0) to the root gives its place on screen whatever its
    // ancestors are; the size from the geometry excludes the border.
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection(), xcb_translate_coordinates(connection(), window, root(), 0, 0), nullptr));
    // An empty rectangle when either request fails, such as for a destroyed window.
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

xcb_window_t frameWindow(xcb_window_t window)
{
    xcb_window_t topLevel = window;
    // Climbs parent by parent until the parent is the root, so a window directly under the root is
    // returned as it is.
    for (;;) {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection(), xcb_query_tree(connection(), topLevel), nullptr));
        // A failed query also ends the climb, at the last window reached.
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return topLevel;
        topLevel = tree->parent;
    }
}

std::optional<QRect> frameGeometry(xcb_window_t window)
{
    const xcb_window_t frame = frameWindow(window);
    // The window is its own top level, so nothing frames it.
    if (frame == window)
        return {};
    const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection(), xcb_get_window_attributes(connection(), frame), nullptr));
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), frame), nullptr));
    // Only a frame that is mapped and viewable counts; an unmapped one gives nothing.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry)
        return {};
    // A child of the root: its place is in root coordinates already, and its
    // border lies around it.
    const int border = geometry->border_width;
    // For example, an 800 by 600 frame with a 1-pixel border gives 802 by 602.
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                 geometry->height + 2 * border);
}

QByteArrayList descendantNames(xcb_window_t window)
{
    QByteArrayList names;
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr));
    if (!tree)
        return names;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    // Depth first: each child's name comes before the names of its own children.
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        // Only a STRING-typed WM_NAME is read; one of another type gives no value and that child
        // is skipped, though its children are still searched.
        const QList<char> name = values<char>(property(children[i], "WM_NAME", XCB_ATOM_STRING));
        if (!name.isEmpty())
            names << QByteArray(name.constData(), name.size());
        names << descendantNames(children[i]);
    }
    return names;
}

std::optional<std::uint32_t> wmState(xcb_window_t window)
{
    // The property's type is the WM_STATE atom itself; only the first value is returned and any
    // after it are ignored.
    const QList<std::uint32_t> state = values<std::uint32_t>(
        property(window, "WM_STATE", atom("WM_STATE")));
    if (state.isEmpty())
        return {};
    return state.first();
}

std::optional<QByteArray> windowManagerName()
{
    // The root's _NET_SUPPORTING_WM_CHECK names a window the manager owns, and the name is read
    // from that window.
    const QList<xcb_window_t> check = values<xcb_window_t>(
        property(root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW));
    if (check.isEmpty())
        return {};
    const QList<char> name = values<char>(
        property(check.first(), "_NET_WM_NAME", atom("UTF8_STRING")));
    // A manager that sets no _NET_WM_NAME there gives an empty name, not nothing.
    return QByteArray(name.constData(), name.size());
}

void request(xcb_window_t window, const char *type, const std::array<std::uint32_t, 5> &data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 because the data are five 32-bit words.
    message.format = 32;
    message.window = window;
    message.type = atom(type);
    std::copy(data.begin(), data.end(), message.data.data32);
    // Not propagated, and sent with the substructure masks so that a window manager selecting
    // redirection on the root receives it.
    xcb_send_event(connection(), false, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // Flushed so the request leaves now rather than with the next round trip.
    xcb_flush(connection());
}

bool waitUntilHandled(xcb_window_t window)
{
    // EWMH values: action 2 toggles, and source 2 marks the request as coming from a pager.
    constexpr std::uint32_t toggle = 2, fromPager = 2;
    const auto above = [window] {
        return atomNames(window, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE");
    };
    const bool wasAbove = above();
    // The words are the action, the first state, no second state, the source and an unused word.
    // The ABOVE state stays flipped afterwards; a second call flips it back.
    request(window, "_NET_WM_STATE", {toggle, atom("_NET_WM_STATE_ABOVE"), 0, fromPager, 0});
    // qWaitFor processes events while it polls and gives up after its default five seconds.
    return QTest::qWaitFor([&] { return above() != wasAbove; });
}

ServerGrab::ServerGrab()
{
    // Flushed so the grab is in force before the caller goes on.
    xcb_grab_server(connection());
    xcb_flush(connection());
}

ServerGrab::~ServerGrab()
{
    // The ungrab is flushed too, so the held clients go on at once.
    xcb_ungrab_server(connection());
    xcb_flush(connection());
}

} // namespace wmview
