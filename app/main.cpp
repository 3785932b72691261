#include "viewer/morvek.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Decoding the frames is the longest part of start-up; it runs while Qt
    // sets itself up.
    auto frames = Morvek::decodeFrames();
    // The program takes no command line: Qt is given the program name only.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    Morvek form(std::move(frames));
    form.show();
    return QApplication::exec();
}
