#pragma once

#include <QByteArrayList>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>

// A top-level window as the window manager keeps it: the properties the
// window manager writes on it, read back, and the requests that a pager or
// the window's own program sends the window manager about it. Everything goes
// over the application's own X connection, so it needs the xcb platform.
namespace wmview {

xcb_atom_t atom(const char *name);

// The names of the atoms in an ATOM list property of the window; none when
// the property is not set.
QByteArrayList atomNames(xcb_window_t window, const char *property);

// The state the window manager gives the window in WM_STATE (1 Normal,
// 3 Iconic), or nothing while it gives none.
std::optional<std::uint32_t> wmState(xcb_window_t window);

// The name the running window manager gives itself, or nothing when no
// window manager has said it is running.
std::optional<QByteArray> windowManagerName();

// Sends the window manager a request about the window: a client message of
// the given type on the root window, as the ICCCM and EWMH have it.
void request(xcb_window_t window, const char *type, const std::array<std::uint32_t, 5> &data);

} // namespace wmview
