#include "platform/picturebox.h"

#include "platform/x11presenter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace platform {

PictureBox::PictureBox(QWidget *parent, QRect geometry, QSizeF scale)
    : QWidget(parent)
    , m_scale(scale)
{
    setGeometry(geometry);
    m_presenter = X11Presenter::create(this);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // paintEvent() covers every pixel itself, so nothing underneath is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocus();
}

void PictureBox::setPicture(const QPixmap &picture)
{
    // The same picture again changes nothing on screen, so it costs no repaint.
    if (picture.cacheKey() == m_picture.cacheKey())
        return;
    m_picture = picture;
    update();
}

PictureBox::~PictureBox() = default;

QPaintEngine *PictureBox::paintEngine() const
{
    // Drawing on screen through the presenter needs no engine of Qt's.
    return m_presenter ? nullptr : QWidget::paintEngine();
}

QPointF PictureBox::toUserScale(QPointF pixels) const
{
    return {pixels.x() * m_scale.width() / width(), pixels.y() * m_scale.height() / height()};
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    if (m_presenter) {
        m_presenter->present(m_picture, event->region(), palette().window().color());
        return;
    }
    QPainter painter(this);
    const QRegion uncovered = QRegion(event->rect()).subtracted(QRect(QPoint(), m_picture.size()));
    if (!m_picture.isNull())
        painter.drawPixmap(0, 0, m_picture);
    for (const QRect &rect : uncovered)
        painter.fillRect(rect, palette().window());
}

void PictureBox::keyPressEvent(QKeyEvent *event)
{
    // Only keys that type characters reach the program. Esc types character
    // 27 on most platforms; where it types nothing it still counts as 27.
    QString typed = event->text();
    if (typed.isEmpty() && event->key() == Qt::Key_Escape)
        typed = QChar(27);
    if (typed.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    for (QChar character : typed)
        emit keyPress(static_cast<qint16>(character.unicode()));
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_clickPending = true;
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_clickPending)
        return;
    m_clickPending = false;
    // The pixel that holds the position decides. Rounding would count a
    // release half a pixel outside the window as on it, and one in the
    // right half of the last pixel column as off it.
    const QPointF at = event->position();
    if (visibleRegion().contains(QPoint(qFloor(at.x()), qFloor(at.y()))))
        emit click();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double-click makes no click of its own.
    m_clickPending = false;
    if (event->button() == Qt::LeftButton)
        emit dblClick();
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF user = toUserScale(event->position());
    emit mouseMove(event->buttons(), event->modifiers(), static_cast<float>(user.x()),
                   static_cast<float>(user.y()));
}

} // namespace platform
