#pragma once

#include <QWidget>

#include <memory>

namespace platform {

class X11Frame;

// A top-level window with a title bar and nothing else in it: no close button,
// no system menu, no minimize or maximize button, and a client area of one
// fixed size that the user cannot change. It opens centred on its screen.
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

private:
    std::unique_ptr<X11Frame> m_frame; // null off X11
    bool m_wasActivated = false;
    bool m_placed = false;
};

} // namespace platform
