#pragma once

#include <QColor>
#include <QPixmap>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;
class QWidget;

namespace platform {

// Shows pictures in one widget's own X11 window without painting on the
// client: each picture is sent to the X server once and kept there, and
// showing it is one copy inside the server. The widget draws on screen
// itself (Qt::WA_PaintOnScreen) and calls present() from its paintEvent().
class X11Presenter
{
public:
    // A presenter for the widget where it runs on X11 at a pixel ratio of 1 in
    // a window whose pixels are laid out like QImage::Format_RGB32; null
    // elsewhere. On X11 the widget gets a native window of its own, kept out
    // of what marks the program's windows for the window manager and tools.
    static std::unique_ptr<X11Presenter> create(QWidget *widget);
    ~X11Presenter();

    X11Presenter(const X11Presenter &) = delete;
    X11Presenter &operator=(const X11Presenter &) = delete;

    // Draws the picture at the window's top-left corner at natural size and
    // fills what it leaves uncovered with the background, within the region.
    void present(const QPixmap &picture, const QRegion &region, QColor background);

private:
    X11Presenter(QWidget *widget, xcb_connection_t *connection, std::uint8_t depth);

    // The server's copy of the picture, sent on first use.
    std::uint32_t serverCopy(const QPixmap &picture);

    struct Copy
    {
        qint64 cacheKey;
        std::uint32_t pixmap;
    };

    QWidget *m_widget;
    xcb_connection_t *m_connection;
    std::uint8_t m_depth;
    std::uint32_t m_gc;
    std::vector<Copy> m_copies; // oldest first
};

} // namespace platform
