// Prints how close the shown window comes to 1000 ticks a second at an
// interval of 1 ms, how many of those ticks reached the screen, and what one
// tick costs with its repaint.
#include "viewer/morvek.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace {

// Counts the paints of the picture area.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void waitFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Morvek form;
    form.show();
    while (form.v2 == 0) // until start-up has run
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);

    PaintCounter counter;
    form.Picture1.installEventFilter(&counter);
    int ticks = 0;
    QObject::connect(&form.Timer1, &platform::TickTimer::timer, [&] { ++ticks; });

    constexpr int seconds = 5;
    form.Timer1.setInterval(1);
    QElapsedTimer clock;
    clock.start();
    waitFor(seconds * 1000);
    const double elapsed = clock.nsecsElapsed() / 1e9;
    form.Timer1.setInterval(0);

    std::printf("platform: %s\n", qPrintable(QApplication::platformName()));
    std::printf("ticks per second at 1 ms: %.1f (%.1f %% of 1000)\n", ticks / elapsed,
                ticks / elapsed / 10.0);
    std::printf("ticks painted: %.1f %%\n", 100.0 * counter.paints / ticks);

    constexpr int rounds = 5000;
    clock.restart();
    for (int i = 0; i < rounds; ++i) {
        form.Timer1_Timer();
        form.Picture1.repaint();
    }
    std::printf("one tick with its repaint: %.1f us\n", clock.nsecsElapsed() / 1e3 / rounds);
    return 0;
}
