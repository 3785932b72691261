#pragma once

#include <QWidget>

#include <memory>

namespace platform {

class X11Frame;

// A top-level window with a title bar and nothing else in it: no close button,
// no system menu, no minimize or maximize button, and a client area of one
// fixed size that the user cannot change. It opens centred on its screen,
// frame and all.
class FixedWindow : public QWidget
{
    Q_OBJECT

public:
    FixedWindow(QSize clientSize, const QString &title);
    ~FixedWindow() override;

    void setVisible(bool visible) override;

signals:
    // The window became the program's active window. With a single window
    // that happens once, right after it is first shown, inside show() and so
    // before any other event is delivered; focus that comes and goes later
    // does not count again.
    void activated();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // Centres the frame on the screen's free area, as far as its widths are
    // known, or else the client area.
    void placeCentred();

    std::unique_ptr<X11Frame> m_frame; // null off X11
    bool m_wasActivated = false;
    bool m_placed = false;
    bool m_placedWithFrame = false;
};

} // namespace platform
