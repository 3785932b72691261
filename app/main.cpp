#include "viewer/morvek.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The program takes no command line: Qt is given the program name only.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    Morvek form;
    form.show();
    return QApplication::exec();
}
