// Prints how long a program takes to open its window as the user sees it,
// beside the floor, a bare window of the same size in a program of its own:
// the medians over a number of runs of each, taken in turns, their ranges
// and the ratio of the medians. One watch, this process, starts both and
// watches them from outside (see LaunchWatch).
//   bench_startup RUNS FLOOR PROGRAM
#include "bench/launchwatch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Figures
{
    std::vector<double> values;

    double median() const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }

    std::string text(const char *unit) const
    {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        char line[64];
        std::snprintf(line, sizeof line, "%6.1f %s (%.1f to %.1f)", median(), unit, *low, *high);
        return line;
    }
};

struct Runs
{
    const char *program;
    Figures viewable, painted, memory;
};

std::string name(const char *path)
{
    const std::string p = path;
    return p.substr(p.find_last_of('/') + 1);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: %s RUNS FLOOR PROGRAM\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    LaunchWatch watch;
    if (!watch.isValid()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], watch.error().c_str());
        return 1;
    }

    Runs floor{argv[2], {}, {}, {}}, program{argv[3], {}, {}, {}};
    for (int i = 0; i < runs; ++i) {
        for (Runs *into : {&floor, &program}) {
            const auto launch = watch.run(into->program, 20000);
            if (!launch) {
                std::fprintf(stderr, "%s: %s\n", argv[0], watch.error().c_str());
                return 1;
            }
            std::printf("run %2d  %-18s viewable %6.1f ms  painted %6.1f ms\n", i + 1,
                        name(into->program).c_str(), launch->viewableMs, launch->paintedMs);
            std::fflush(stdout);
            into->viewable.values.push_back(launch->viewableMs);
            into->painted.values.push_back(launch->paintedMs);
            into->memory.values.push_back(launch->peakMemoryKb / 1024.0);
            // The last program's end, in the server and the window manager,
            // is not left to weigh on the next one's start.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    std::printf("\nFrom the program started until its window is viewable, and until all of\n"
                "its inside is drawn on the screen; median of %d runs each, taken in turns,\n"
                "lowest to highest in brackets.\n\n",
                runs);
    std::printf("%-18s %-26s %-26s %s\n", "", "viewable", "painted", "peak memory");
    for (const Runs *r : {&floor, &program})
        std::printf("%-18s %-26s %-26s %s\n", name(r->program).c_str(), r->viewable.text("ms").c_str(),
                    r->painted.text("ms").c_str(), r->memory.text("MB").c_str());
    std::printf("%-18s %6.2f %-19s %6.2f %-19s %6.2f\n", "ratio",
                program.viewable.median() / floor.viewable.median(), "",
                program.painted.median() / floor.painted.median(), "",
                program.memory.median() / floor.memory.median());
    return 0;
}
