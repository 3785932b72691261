#pragma once

#include <QPixmap>
#include <QSizeF>
#include <QWidget>

#include <memory>

namespace platform {

class X11Presenter;

// A child area that shows one picture at its top-left corner at natural size
// and reports what the user does over it: typed characters, clicks,
// double-clicks and pointer moves, the moves in a user scale of its own.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    // geometry: place and size in the parent, in pixels.
    // scale: the user-scale width and height that span the whole area.
    PictureBox(QWidget *parent, QRect geometry, QSizeF scale);
    ~PictureBox() override;

    // Shows the picture itself: a shared reference, never a copy.
    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return m_picture; }

    // A point of the area in its user scale.
    QPointF toUserScale(QPointF pixels) const;

signals:
    // Press and release of the primary button on the area; also the first
    // click of a double-click, which is reported before dblClick().
    void click();
    void dblClick();
    // One character typed while the area has the focus, as its 16-bit code.
    void keyPress(qint16 keyAscii);
    // The pointer moved over the area, or anywhere while a button pressed
    // over the area is held; x and y are in the user scale.
    void mouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, float x, float y);

protected:
    QPaintEngine *paintEngine() const override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
    QSizeF m_scale;
    // Draws straight on screen where the platform allows; null elsewhere.
    std::unique_ptr<X11Presenter> m_presenter;
    // A press of the primary button that may still become a click.
    bool m_clickPending = false;
};

} // namespace platform
