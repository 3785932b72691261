#include "platform/x11presenter.h"

#include "platform/x11connection.h"

#include <QImage>
#include <QSysInfo>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>

// Painted through Qt's backing store on X11, every frame is drawn into a
// shared-memory image that is then put on the screen, and before drawing the
// next one Qt waits for the server to have read the last: one round trip and
// two full-size copies per frame. Here a frame costs one small request.

namespace platform {

namespace {

// The program shows a handful of pictures over and over; the bound keeps a
// caller that shows ever new ones from filling the server's memory.
constexpr std::size_t maxCopies = 16;

// Whether the server lays out pixels of this depth and visual like
// QImage::Format_RGB32 on this machine: 32 bits, 8 each for red, green and
// blue from the high byte down, in the machine's byte order.
bool storesRgb32(const xcb_setup_t *setup, std::uint8_t depth, xcb_visualid_t visual)
{
    if (depth != 24 && depth != 32)
        return false;
    const auto hostOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian
                               ? XCB_IMAGE_ORDER_LSB_FIRST
                               : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != hostOrder)
        return false;

    bool fourBytes = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format)) {
        if (format.data->depth == depth)
            fourBytes = format.data->bits_per_pixel == 32;
    }
    if (!fourBytes)
        return false;

    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        for (auto allowed = xcb_screen_allowed_depths_iterator(screen.data); allowed.rem;
             xcb_depth_next(&allowed)) {
            if (allowed.data->depth != depth)
                continue;
            for (auto type = xcb_depth_visuals_iterator(allowed.data); type.rem;
                 xcb_visualtype_next(&type)) {
                const xcb_visualtype_t &v = *type.data;
                if (v.visual_id == visual)
                    return v._class == XCB_VISUAL_CLASS_TRUE_COLOR && v.red_mask == 0xff0000
                           && v.green_mask == 0x00ff00 && v.blue_mask == 0x0000ff;
            }
        }
    }
    return false;
}

} // namespace

std::unique_ptr<X11Presenter> X11Presenter::create(QWidget *widget)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return nullptr;

    widget->setAttribute(Qt::WA_NativeWindow);
    const xcb_window_t window = widget->winId();
    // All questions go out before any answer is awaited: one round trip.
    const auto pidCookie = xcb_intern_atom(connection, true, 11, "_NET_WM_PID");
    const auto nameCookie = xcb_intern_atom(connection, true, 12, "_NET_WM_NAME");
    const auto geometryCookie = xcb_get_geometry(connection, window);
    const auto attributesCookie = xcb_get_window_attributes(connection, window);
    const X11Reply<xcb_intern_atom_reply_t> pid(
        xcb_intern_atom_reply(connection, pidCookie, nullptr));
    const X11Reply<xcb_intern_atom_reply_t> name(
        xcb_intern_atom_reply(connection, nameCookie, nullptr));
    const X11Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    const X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, attributesCookie, nullptr));

    // Qt marks a child window with the process, class and name of a
    // program's own window, as it does the top-level one; tools that look
    // for the program's windows by those would find the picture area too.
    for (const xcb_atom_t property :
         {pid ? pid->atom : xcb_atom_t(XCB_ATOM_NONE), name ? name->atom : xcb_atom_t(XCB_ATOM_NONE),
          xcb_atom_t(XCB_ATOM_WM_CLASS), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        if (property != XCB_ATOM_NONE)
            xcb_delete_property(connection, window, property);
    }

    if (widget->devicePixelRatio() != 1 || !geometry || !attributes
        || !storesRgb32(xcb_get_setup(connection), geometry->depth, attributes->visual))
        return nullptr;

    widget->setAttribute(Qt::WA_PaintOnScreen);
    return std::unique_ptr<X11Presenter>(new X11Presenter(widget, connection, geometry->depth));
}

X11Presenter::X11Presenter(QWidget *widget, xcb_connection_t *connection, std::uint8_t depth)
    : m_widget(widget)
    , m_connection(connection)
    , m_depth(depth)
    , m_gc(xcb_generate_id(connection))
{
    // Copies in the server need no word back on what they uncovered.
    const std::uint32_t noExposures = 0;
    xcb_create_gc(m_connection, m_gc, m_widget->winId(), XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

X11Presenter::~X11Presenter()
{
    for (const Copy &copy : m_copies)
        xcb_free_pixmap(m_connection, copy.pixmap);
    xcb_free_gc(m_connection, m_gc);
    xcb_flush(m_connection);
}

void X11Presenter::present(const QPixmap &picture, const QRegion &region, QColor background)
{
    const xcb_window_t window = m_widget->winId();
    const QRect covered = picture.isNull() ? QRect() : QRect(QPoint(), picture.size());
    if (!covered.isEmpty()) {
        // Outside the region the same picture is on screen already, so one
        // copy of the bounding rectangle does.
        const QRect rect = region.boundingRect() & covered;
        xcb_copy_area(m_connection, serverCopy(picture), window, m_gc, rect.x(), rect.y(), rect.x(),
                      rect.y(), rect.width(), rect.height());
    }

    const QRegion uncovered = region.subtracted(covered);
    if (!uncovered.isEmpty()) {
        const std::uint32_t pixel = background.rgb();
        xcb_change_gc(m_connection, m_gc, XCB_GC_FOREGROUND, &pixel);
        std::vector<xcb_rectangle_t> rects;
        for (const QRect &rect : uncovered)
            rects.push_back({static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                             static_cast<std::uint16_t>(rect.width()),
                             static_cast<std::uint16_t>(rect.height())});
        xcb_poly_fill_rectangle(m_connection, window, m_gc, static_cast<std::uint32_t>(rects.size()),
                                rects.data());
    }
    xcb_flush(m_connection);
}

std::uint32_t X11Presenter::serverCopy(const QPixmap &picture)
{
    for (const Copy &copy : m_copies) {
        if (copy.cacheKey == picture.cacheKey())
            return copy.pixmap;
    }
    if (m_copies.size() == maxCopies) {
        xcb_free_pixmap(m_connection, m_copies.front().pixmap);
        m_copies.erase(m_copies.begin());
    }

    const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, m_depth, pixmap, m_widget->winId(),
                      static_cast<std::uint16_t>(image.width()),
                      static_cast<std::uint16_t>(image.height()));
    // One request may not exceed the server's limit, so the picture goes in
    // strips of whole rows, each within the limit of the core protocol, which
    // holds with or without the extension for larger requests.
    constexpr std::size_t requestHeader = 24;
    const std::size_t limit = std::size_t(xcb_get_setup(m_connection)->maximum_request_length) * 4;
    const int stripRows =
        std::max(1, static_cast<int>((limit - requestHeader) / std::size_t(image.bytesPerLine())));
    for (int y = 0; y < image.height(); y += stripRows) {
        const int rows = std::min(stripRows, image.height() - y);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, m_gc,
                      static_cast<std::uint16_t>(image.width()), static_cast<std::uint16_t>(rows), 0,
                      static_cast<std::int16_t>(y), 0, m_depth,
                      static_cast<std::uint32_t>(rows * image.bytesPerLine()), image.constScanLine(y));
    }
    m_copies.push_back({picture.cacheKey(), pixmap});
    return pixmap;
}

} // namespace platform
