#pragma once

#include <QList>
#include <QSize>

#include <xcb/xcb.h>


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

} // namespace xwatch
