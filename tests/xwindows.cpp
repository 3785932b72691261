/*
 * Finds a process's viewable window by walking two levels of the window tree: each child of the
 * root and then that child's children, in the order the tree query returns them. A window matches
 * when its _NET_WM_PID holds exactly one 32-bit value equal to the pid and it is viewable. A
 * failed reply, such as for a window that has vanished, counts as no match and does not stop the
 * search.
 */
#include "xwindows.h"

#include "platform/x11connection.h"

#include <cstring>
#include <memory>
#include <vector>

namespace xwindows {

namespace {

template<typename T>
using Reply = platform::X11Reply<T>;

std::vector<xcb_window_t> childrenOf(xcb_connection_t *connection, xcb_window_t window)
{
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    // A window gone since its parent was listed gives no reply, and so no children.
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    // The ids are copied out before the reply is freed at scope end.
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

bool isShownWindowOf(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t pidAtom,
                     qint64 pid)
{
    const Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    // The length is in bytes, so 4 means one 32-bit value; a value of another type comes back
    // empty and fails here.
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 4
        || *static_cast<const std::uint32_t *>(xcb_get_property_value(property.get())) != pid)
        return false;
    const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    // A window mapped under an unmapped ancestor is not viewable, so it does not match.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

std::optional<xcb_window_t> shownWindowOf(xcb_connection_t *connection, qint64 pid)
{
    const char name[] = "_NET_WM_PID";
    // The atom is not created here; if no client has interned it, no window can carry it.
    const Reply<xcb_intern_atom_reply_t> pidAtom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, true, std::strlen(name), name), nullptr));
    if (!pidAtom || pidAtom->atom == XCB_ATOM_NONE)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // A match among the root's direct children wins over one inside a frame listed later.
    for (const xcb_window_t topLevel : childrenOf(connection, root)) {
        if (isShownWindowOf(connection, topLevel, pidAtom->atom, pid))
            return topLevel;
        for (const xcb_window_t framed : childrenOf(connection, topLevel)) {
            if (isShownWindowOf(connection, framed, pidAtom->atom, pid))
                return framed;
        }
    }
    return {};
}

} // namespace xwindows
