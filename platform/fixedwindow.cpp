#include "platform/fixedwindow.h"

#include <QScreen>
#include <QShowEvent>

namespace platform {

FixedWindow::FixedWindow(QSize clientSize, const QString &title)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(title);
    // Minimum equal to maximum tells the window manager the size is not negotiable.
    setFixedSize(clientSize);
}

bool FixedWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && !m_wasActivated) {
        m_wasActivated = true;
        const bool handled = QWidget::event(event);
        emit activated();
        return handled;
    }
    return QWidget::event(event);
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
        // A new window is the program's active window, as soon as the window
        // manager lets it be.
        activateWindow();
    }
    QWidget::showEvent(event);
}

} // namespace platform
