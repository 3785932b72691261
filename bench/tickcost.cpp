// Prints what one tick costs with its repaint: the tick handler, then the
// picture area painted at once, over a fixed number of ticks (the argument,
// 5000 if none) after every frame has been shown once. The time is given as
// it passes, the X server's share included, and as this thread's own.
// bench/tickcost-callgrind counts the instructions of runTicks() alone.
#include "bench/serversync.h"
#include "viewer/morvek.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

[[gnu::noinline]] void runTicks(Morvek &form, int ticks)
{
    for (int i = 0; i < ticks; ++i) {
        form.Timer1_Timer();
        form.Picture1.repaint();
    }
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 5000;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    Morvek form;
    form.show();
    while (form.v2 == 0) // until start-up has run
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Only the ticks given here count, and each frame has been shown before.
    form.Timer1.setInterval(0);
    for (int i = 0; i < 2 * form.v2; ++i) {
        form.Timer1_Timer();
        form.Picture1.repaint();
    }
    syncWithServer();

    QElapsedTimer clock;
    clock.start();
    const double threadStart = threadSeconds();
    runTicks(form, ticks);
    syncWithServer();
    const double wall = clock.nsecsElapsed() / 1e3 / ticks;
    const double own = (threadSeconds() - threadStart) * 1e6 / ticks;

    std::printf("platform: %s\n", qPrintable(QApplication::platformName()));
    std::printf("one tick with its repaint: %.1f us, of which on this thread: %.1f us (%d ticks)\n",
                wall, own, ticks);
    return 0;
}
