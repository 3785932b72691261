#pragma once

#include <QWidget>

namespace platform {

// A top-level window with a title bar and nothing else in it: no close button,
// no system menu, no minimize or maximize button, and a client area of one
// fixed size that the user cannot change. It opens centred on its screen.
class FixedWindow : public QWidget
{
    Q_OBJECT

public:
    FixedWindow(QSize clientSize, const QString &title);

    void setVisible(bool visible) override;

signals:
    // The window became the program's active window. With a single window
    // that happens once, right after it is first shown, inside show() and so
    // before any other event is delivered; focus that comes and goes later
    // does not count again.
    void activated();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_wasActivated = false;
    bool m_placed = false;
};

} // namespace platform
