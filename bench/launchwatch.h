#pragma once

#include "bench/stampedevents.h"

#include <xcb/xcb.h>

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// What a user sees of one program's start: milliseconds from the moment the
// program is started until its top-level window is viewable, and until every
// pixel inside that window has been drawn on the screen since; the program's
// peak memory by then.
struct Launch
{
    double viewableMs = 0;
    double paintedMs = 0;
    long peakMemoryKb = 0;
};

// Starts programs on the display and watches their windows from a separate
// X client, asking the program nothing. The window is the first top-level
// window that carries the program's process id (_NET_WM_PID). It is viewable
// once it and every window the window manager put around it are mapped, as
// the server reports each mapping under the root; drawing is seen as damage
// the server reports for the screen. The server sends both kinds of event in
// the order things happened, so a drawing reported after the window became
// viewable is one that reached the screen.
class LaunchWatch
{
public:
    LaunchWatch();
    ~LaunchWatch();

    LaunchWatch(const LaunchWatch &) = delete;
    LaunchWatch &operator=(const LaunchWatch &) = delete;

    // False without a display or without the damage extension.
    bool isValid() const { return m_events != nullptr; }
    // Why the watch or the last run failed.
    const std::string &error() const { return m_error; }

    // Runs the program, waits until its window is painted, ends the program
    // and waits until its window is gone. Nothing if it is not painted within
    // timeoutMs.
    std::optional<Launch> run(const std::string &program, int timeoutMs);

private:
    // A window under the root as the server last reported it.
    struct Window
    {
        xcb_window_t parent = 0;
        int x = 0, y = 0, width = 0, height = 0, border = 0; // in the parent
        bool mapped = false;
    };

    struct Run
    {
        pid_t pid = 0;
        std::int64_t startNs = 0;
        xcb_window_t window = 0;       // the program's window, once known
        std::int64_t viewableNs = 0;   // 0 until it is viewable
        xcb_rectangle_t inside{};      // its inside on the screen, once viewable
        std::vector<bool> drawn;       // the pixels of the inside drawn since
        std::size_t undrawn = 0;
        std::int64_t paintedNs = 0;    // 0 until none is left undrawn
        bool destroyed = false;
    };

    void handle(Run &run, const StampedEvents::Event &stamped);
    void identify(Run &run, xcb_window_t window);
    void learn(xcb_window_t window);
    std::optional<xcb_rectangle_t> viewableInside(xcb_window_t window) const;
    void addDamage(Run &run, const xcb_rectangle_t &area, std::int64_t ns);
    void endProgram(Run &run, std::int64_t deadlineNs);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
    std::uint8_t m_damageEvent = 0; // the damage extension's event code
    std::unordered_map<xcb_window_t, Window> m_windows;
    std::unique_ptr<StampedEvents> m_events;
    std::string m_error;
};
