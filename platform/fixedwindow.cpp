#include "platform/fixedwindow.h"

#include "platform/x11frame.h"

#include <QScreen>
#include <QShowEvent>

namespace platform {

namespace {

// States in which a window manager gives a window another size.
constexpr Qt::WindowStates resizingStates = Qt::WindowFullScreen | Qt::WindowMaximized;

} // namespace

FixedWindow::FixedWindow(QSize clientSize, const QString &title)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(title);
    // Minimum equal to maximum tells the window manager the size is not negotiable.
    setFixedSize(clientSize);
    // Asked now, the window manager tells the frame's widths while the rest
    // of the window is built, in time to place it when it is shown.
    m_frame = X11Frame::create(this);
}

FixedWindow::~FixedWindow() = default;

void FixedWindow::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // The program's one window is its active window from the moment it is
    // shown. Waiting for the window manager to map and focus it would leave
    // the window without its start-up for as long as the manager takes, or
    // for good where it gives new windows no focus.
    if (visible && isVisible() && !m_wasActivated) {
        m_wasActivated = true;
        emit activated();
    }
}

void FixedWindow::showEvent(QShowEvent *event)
{
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        placeCentred();
        // Its size is final now.
        if (m_frame)
            m_frame->keepSize();
        // The keyboard focus follows as soon as the window manager lets it.
        activateWindow();
    }
    QWidget::showEvent(event);
}

void FixedWindow::changeEvent(QEvent *event)
{
    // Some window managers make a window full screen on request whatever it
    // asks for. Its size is its own all the same, so it leaves that state
    // at once.
    if (event->type() == QEvent::WindowStateChange && (windowState() & resizingStates))
        setWindowState(windowState() & ~resizingStates);
    QWidget::changeEvent(event);
}

bool FixedWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    // A window manager that did not tell the frame in time tells it once it
    // frames the window; the window moves then, once.
    if (m_placed && !m_placedWithFrame && m_frame && m_frame->isExtentsNotice(message))
        placeCentred();
    return QWidget::nativeEvent(eventType, message, result);
}

void FixedWindow::placeCentred()
{
    const std::optional<QMargins> frame = m_frame ? m_frame->extents() : std::nullopt;
    m_placedWithFrame = frame.has_value();
    const QMargins widths = frame.value_or(QMargins());
    QRect outer = QRect(QPoint(), size()).marginsAdded(widths);
    outer.moveCenter(screen()->availableGeometry().center());
    // The client's own place: Qt asks the window manager to keep the client
    // there and to put the frame around it.
    setGeometry(outer.marginsRemoved(widths));
}

} // namespace platform
