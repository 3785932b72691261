#pragma once

#include <QApplication>

namespace platform {

// The application object of the program, on the display its window needs.
//
// The window is placed, stripped of its buttons and drawn from copies kept in
// the X server through X11 alone, so it goes on an X server, XWayland in a
// Wayland session included, unless the user names another platform in
// QT_QPA_PLATFORM. Wayland itself is refused: a Wayland client can neither
// place its window nor keep the compositor from maximizing it.
//
// A frame is shown pixel for pixel and the window's inside measures one frame
// in screen pixels, so Qt's scaling for high-density screens is turned off.
//
// Where no window can be opened, the program ends with one line on standard
// error and status 1.
class Application : public QApplication
{
    Q_OBJECT

public:
    // The program takes no command line: Qt is given its name only.
    explicit Application(char *programName);
};

} // namespace platform
