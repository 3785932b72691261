// Prints how close the shown window comes to 1000 ticks a second at an
// interval of 1 ms and how many of those ticks reached the screen, beside
// the same tick timer alone with nothing to do, on the same event loop.
// bench_tickcost gives what one tick costs.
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

// Ticks per second of the timer at 1 ms, counted over a few seconds.
double ticksPerSecond(platform::TickTimer &timer)
{
    int ticks = 0;
    const auto counting = QObject::connect(&timer, &platform::TickTimer::timer, [&] { ++ticks; });
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    timer.setInterval(1);
    QElapsedTimer clock;
    clock.start();
    loop.exec();
    const double elapsed = clock.nsecsElapsed() / 1e9;
    timer.setInterval(0);
    QObject::disconnect(counting);
    return ticks / elapsed;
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
    const double rate = ticksPerSecond(form.Timer1);

    platform::TickTimer alone(nullptr, 0);
    const double floor = ticksPerSecond(alone);

    std::printf("platform: %s\n", qPrintable(QApplication::platformName()));
    std::printf("ticks per second at 1 ms: %.1f (%.1f %% of 1000)\n", rate, rate / 10.0);
    std::printf("ticks painted: %.1f %%\n", 100.0 * counter.paints / ticks);
    std::printf("the tick timer alone: %.1f ticks per second\n", floor);
    return 0;
}
