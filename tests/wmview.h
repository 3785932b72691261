#pragma once

#include <QByteArrayList>
#include <QList>
#include <QRect>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>

// A top-level window as the window manager keeps it: the properties the
// window manager writes on it, read back, the frame it puts around it, and
// the requests that a pager or the window's own program sends the window
// manager about it. Everything goes over the application's own X
// connection, so it needs the xcb platform.
namespace wmview {

xcb_atom_t atom(const char *name);

// The names of the atoms in an ATOM list property of the window; none when
// the property is not set.
QByteArrayList atomNames(xcb_window_t window, const char *property);

// The values of a CARDINAL list property of the window; none when it is not
// set.
QList<std::uint32_t> cardinals(xcb_window_t window, const char *property);

// The window's inside on the screen, in root coordinates.
QRect insideGeometry(xcb_window_t window);

// The window manager's frame around the window: the window's top-level
// ancestor, or the window itself while no window manager has framed it.
xcb_window_t frameWindow(xcb_window_t window);

// Where the frame around the window shows on the screen, border included,
// in root coordinates; nothing while no window manager has framed it, or
// while the frame does not show.
std::optional<QRect> frameGeometry(xcb_window_t window);

// The names (WM_NAME) of all the windows inside the window, at any depth,
// where they have one; window managers name the parts of their frames so.
QByteArrayList descendantNames(xcb_window_t window);

// The state the window manager gives the window in WM_STATE (1 Normal,
// 3 Iconic), or nothing while it gives none.
std::optional<std::uint32_t> wmState(xcb_window_t window);

// The name the running window manager gives itself, or nothing when no
// window manager has said it is running.
std::optional<QByteArray> windowManagerName();

// Sends the window manager a request about the window: a client message of
// the given type on the root window, as the ICCCM and EWMH have it.
void request(xcb_window_t window, const char *type, const std::array<std::uint32_t, 5> &data);

// Waits until the window manager has handled every request sent before. It
// carries out requests in the order they come, so once it has carried out a
// later one whose effect shows, it is done with those before it: the window's
// _NET_WM_STATE_ABOVE is toggled, and seen to change. False when it never
// changed.
bool waitUntilHandled(xcb_window_t window);

// Holds every other X client back while it lives, the window manager among
// them: the server leaves their requests waiting, and so they see nothing
// that this program does meanwhile.
class ServerGrab
{
public:
    ServerGrab();
    ~ServerGrab();

    ServerGrab(const ServerGrab &) = delete;
    ServerGrab &operator=(const ServerGrab &) = delete;
};

} // namespace wmview
