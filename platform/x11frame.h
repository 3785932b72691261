#pragma once

#include <cstdint>
#include <memory>

struct xcb_connection_t;
class QWidget;

namespace platform {

// What a top-level window asks of the window manager's frame on X11, and the
// window's hold on its own size.
//
// Qt asks for a title bar without buttons as functions "move and resize"
// with no decorations listed, which leaves a window manager free to add a
// window menu and to offer full screen. Here the window asks for what it
// allows and nothing more: moving only, under a title and a border.
class X11Frame
{
public:
    // The frame for the widget's window where it runs on X11; null elsewhere.
    // Gives the widget its native window.
    static std::unique_ptr<X11Frame> create(QWidget *window);

    X11Frame(const X11Frame &) = delete;
    X11Frame &operator=(const X11Frame &) = delete;

    // From now on no other X client, the window manager included, can change
    // the window's size, only where it stands; nor can the program itself
    // once the window manager has it. For a window whose size is final.
    void keepSize();

private:
    X11Frame(QWidget *window, xcb_connection_t *connection, std::uint32_t eventMask);

    QWidget *m_window;
    xcb_connection_t *m_connection;
    std::uint32_t m_eventMask; // the events Qt asked for on the window
};

} // namespace platform
