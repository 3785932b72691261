#pragma once

#include <QMargins>

#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;
class QWidget;

namespace platform {

// What a top-level window asks of the window manager's frame on X11, what the
// window manager says of that frame, and the window's hold on its own size.
//
// Qt asks for a title bar without buttons as functions "move and resize"
// with no decorations listed, which leaves a window manager free to add a
// window menu and to offer full screen. Here the window asks for what it
// allows and nothing more: moving only, under a title and a border. The
// window manager is also asked, before the window is shown, what frame it
// will put around it, so that the window can be placed frame and all.
class X11Frame
{
public:
    // The frame for the widget's window where it runs on X11; null elsewhere.
    // Gives the widget its native window.
    static std::unique_ptr<X11Frame> create(QWidget *window);

    X11Frame(const X11Frame &) = delete;
    X11Frame &operator=(const X11Frame &) = delete;

    // The frame's widths on each side, in the widget's pixels, as far as the
    // window manager has told them: once it framed the window, or ahead of
    // that when it answered the question asked on creation.
    std::optional<QMargins> extents() const;

    // Whether the native event (an xcb event, as QWidget::nativeEvent gets
    // it) tells that the window manager has set the frame's widths anew.
    bool isExtentsNotice(const void *event) const;

    // From now on no other X client, the window manager included, can change
    // the window's size, only where it stands; nor can the program itself
    // once the window manager has it. For a window whose size is final.
    void keepSize();

private:
    X11Frame(QWidget *window, xcb_connection_t *connection, std::uint32_t extentsAtom,
             std::uint32_t eventMask);

    QWidget *m_window;
    xcb_connection_t *m_connection;
    std::uint32_t m_extentsAtom;
    std::uint32_t m_eventMask; // the events Qt asked for on the window
};

} // namespace platform
