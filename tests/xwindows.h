#pragma once

#include <QtGlobal>

#include <xcb/xcb.h>

#include <optional>

// Looks for windows over an X connection of the test's own. Other programs'
// windows may come and go while it looks; one that is gone is passed over,
// where xdotool's search stops at it with an error.
namespace xwindows {

// The viewable window that the process marks as its own (_NET_WM_PID) among
// the children of the root and of their children, where window managers keep
// their frames; nothing while there is none.
std::optional<xcb_window_t> shownWindowOf(xcb_connection_t *connection, qint64 pid);

} // namespace xwindows
