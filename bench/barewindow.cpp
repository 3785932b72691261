// The floor for start-up: a bare Qt window of Morvek's size in a program
// that does nothing else. bench/startup starts it beside Morvek.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(1000, 500);
    window.show();
    return QApplication::exec();
}
