#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QSet>
#include <QSize>

#include <xcb/xcb.h>

#include <utility>

// What the X server tells of windows, watched over a connection of its own,
// as any other client would watch it: it sees every notice the server sends,
// where Qt, on the application's connection, drops a ConfigureNotify that
// another for the same window follows. Like any other client it waits while
// another holds the server.
namespace xwatch {

// Every size the X server gives the window while this lives, from the
// ConfigureNotify events it sends; what a window manager merely claims in
// events of its own making does not count.
class SizeLog
{
public:
    explicit SizeLog(xcb_window_t window);
    ~SizeLog();

    SizeLog(const SizeLog &) = delete;
    SizeLog &operator=(const SizeLog &) = delete;

    // The sizes given so far, oldest first.
    QList<QSize> sizes();

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window;
    QList<QSize> m_sizes;
};

// Every place where top-level windows show while this lives: where each is
// mapped, and wherever it moves after, from the server's notices about the
// root window's children. It must start before the window manager makes the
// frame it is to follow.
class FrameLog
{
public:
    FrameLog();
    ~FrameLog();

    FrameLog(const FrameLog &) = delete;
    FrameLog &operator=(const FrameLog &) = delete;

    // The places of the frame around the window so far, oldest first, in root
    // coordinates, border included.
    QList<QRect> places(xcb_window_t window);

private:
    xcb_connection_t *m_connection;
    QHash<xcb_window_t, QRect> m_current; // where each child of the root is
    QList<std::pair<xcb_window_t, QRect>> m_shown; // a child shown there, in order
    QSet<xcb_window_t> m_mapped;
};

} // namespace xwatch
