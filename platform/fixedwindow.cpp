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
        // The frame is not known before the window manager has framed the
        // window, so the client area is centred; the title bar then sits
        // above it by its own height.
        const QRect available = screen()->availableGeometry();
        QRect client(QPoint(), size());
        client.moveCenter(available.center());
        setGeometry(client);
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

} // namespace platform
