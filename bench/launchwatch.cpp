/*
 * Implements LaunchWatch on one XCB connection whose events a StampedEvents thread stamps as they
 * arrive. run() spawns the program and passes each event to handle(). handle() keeps m_windows, a
 * mirror of the window tree, finds the program's window through identify() and, once
 * viewableInside() sees it and all its ancestors mapped, records its rectangle on the screen. From
 * then on addDamage() marks damaged pixels of that rectangle until none is left. endProgram()
 * kills the program and drains events until its window is destroyed, so m_windows carries over to
 * the next run.
 */
#include "bench/launchwatch.h"

#include <xcb/damage.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <fstream>

// Passed to posix_spawn, so the started program gets this process's environment.
extern char **environ;

namespace {

// XCB replies are freed with free(); wrapping one releases it on every return path, and a null
// reply gives an empty pointer that tests false.
template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> own(Reply *reply)
{
    return {reply, &std::free};
}

// Reads the program's resident-memory high-water mark from /proc; run() calls it before
// endProgram() kills and reaps the program. Returns -1 if the file has no VmHWM line or cannot be
// read.
long peakMemoryKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // rfind at position 0 matches only a line starting with the key; atol skips the spaces
        // after the six characters of "VmHWM:" and stops at " kB", so "VmHWM:   5120 kB" gives
        // 5120.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Mapping, moves and the process id of the windows we follow.
constexpr std::uint32_t followed = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;

} // namespace

// On any failure it returns early with m_error set and m_events left null, which is what isValid()
// reports.
LaunchWatch::LaunchWatch()
{
    int screenNumber = 0;
    // A null display name means the DISPLAY environment variable, whose screen number is written
    // into screenNumber.
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        m_error = "cannot open the display";
        return;
    }
    auto screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // The setup lists the screens in order, so stepping screenNumber times reaches the chosen
    // screen; display :0.1 steps once.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screen);
    m_root = screen.data->root;

    // Both requests go out before either reply is awaited, so one round trip serves them; 11 is
    // the length of the atom's name.
    const auto pidCookie = xcb_intern_atom(m_connection, false, 11, "_NET_WM_PID");
    const auto versionCookie = xcb_damage_query_version(m_connection, 1, 1);
    const auto pid = own(xcb_intern_atom_reply(m_connection, pidCookie, nullptr));
    const auto version = own(xcb_damage_query_version_reply(m_connection, versionCookie, nullptr));
    // The returned data belongs to the connection and is not freed.
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
    if (!pid || !version || !damage || !damage->present) {
        m_error = "the X server has no damage extension";
        return;
    }
    m_pidAtom = pid->atom;
    // Damage events arrive under the extension's base code plus XCB_DAMAGE_NOTIFY, which handle()
    // compares against.
    m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;

    // Every window that comes and goes under the root, the window manager's
    // frames among them, is reported from its creation on, so its state is
    // known from the events alone. Drawing in any window counts as damage to
    // the root.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &rootEvents);
    // The damage object's id is not kept; the server drops it with the connection. Raw rectangles
    // report every damaged rectangle as it is drawn.
    xcb_damage_create(m_connection, xcb_generate_id(m_connection), m_root,
                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // From here on, events are taken only through m_events->next().
    m_events = std::make_unique<StampedEvents>(m_connection, m_root);
}

LaunchWatch::~LaunchWatch()
{
    // The reader thread is stopped and joined first, because it still waits on the connection that
    // xcb_disconnect frees.
    m_events.reset();
    xcb_disconnect(m_connection);
}

std::optional<Launch> LaunchWatch::run(const std::string &program, int timeoutMs)
{
    // What the program prints would cost it time on a terminal and hide the figures.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    // The program gets its path as its only argument; posix_spawn does not search PATH, so program
    // must be a path.
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};

    Run run;
    // Stamped before the spawn on the same clock as the events, so the spawn's cost counts toward
    // the figures.
    run.startNs = monotonicNs();
    const int failed = posix_spawn(&run.pid, program.c_str(), &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (failed) {
        m_error = "cannot start " + program;
        return std::nullopt;
    }

    // Widened to 64 bits before multiplying: 20000 ms becomes 2e10 ns, which an int cannot hold.
    const std::int64_t deadline = run.startNs + std::int64_t(timeoutMs) * 1000000;
    while (run.paintedNs == 0) {
        // An empty event means the deadline passed or the connection broke; the loop ends with
        // paintedNs still 0.
        const StampedEvents::Event event = m_events->next(deadline);
        if (!event.event)
            break;
        handle(run, event);
    }
    const long memory = peakMemoryKb(run.pid);
    // A fresh deadline, so a run that used up its timeout still waits up to timeoutMs for its
    // window to go.
    endProgram(run, monotonicNs() + std::int64_t(timeoutMs) * 1000000);
    if (run.paintedNs == 0) {
        // The first stage that was never reached names the failure.
        m_error = program + (run.window == 0         ? ": no window of its own"
                             : run.viewableNs == 0 ? ": its window never became viewable"
                                                   : ": its window was never painted whole");
        return std::nullopt;
    }
    return Launch{(run.viewableNs - run.startNs) / 1e6, (run.paintedNs - run.startNs) / 1e6, memory};
}

// Updates the mirror from each event, then checks whether the program's window has just become
// viewable. Damage counts only between becoming viewable and being fully painted.
void LaunchWatch::handle(Run &run, const StampedEvents::Event &stamped)
{
    const xcb_generic_event_t *event = stamped.event.get();
    // A window manager sends some events itself, in coordinates of its own.
    if (event->response_type & 0x80)
        return;
    const std::uint8_t type = event->response_type;
    // Damage is tested first because its code is not a fixed core event code.
    if (type == m_damageEvent) {
        if (run.viewableNs != 0 && run.paintedNs == 0)
            addDamage(run, reinterpret_cast<const xcb_damage_notify_event_t *>(event)->area, stamped.ns);
        return;
    }

    switch (type) {
    case XCB_CREATE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_create_notify_event_t *>(event);
        // Geometry comes from the event itself, so windows created while watching need no query;
        // mapped starts false.
        m_windows[e->window] = {e->parent, e->x, e->y, e->width, e->height, e->border_width, false};
        // Chosen before the process id is read, so that one set in between is
        // reported all the same.
        xcb_change_window_attributes(m_connection, e->window, XCB_CW_EVENT_MASK, &followed);
        // The pid may already be set, so it is read at once; if it is not, the PROPERTY_NOTIFY
        // case catches it later.
        if (run.window == 0)
            identify(run, e->window);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (run.window == 0 && e->atom == m_pidAtom && m_windows.count(e->window))
            identify(run, e->window);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
        // Reparenting into a window manager's frame can put the window under a parent not yet
        // known; learn() fills that parent and its ancestors in, so viewableInside() can climb to
        // the root.
        if (auto found = m_windows.find(e->window); found != m_windows.end()) {
            found->second.parent = e->parent;
            found->second.x = e->x;
            found->second.y = e->y;
            learn(e->parent);
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (auto found = m_windows.find(e->window); found != m_windows.end()) {
            Window &window = found->second;
            window.x = e->x;
            window.y = e->y;
            window.width = e->width;
            window.height = e->height;
            window.border = e->border_width;
        }
        break;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
        const xcb_window_t window = type == XCB_MAP_NOTIFY
                                        ? reinterpret_cast<const xcb_map_notify_event_t *>(event)->window
                                        : reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window;
        if (auto found = m_windows.find(window); found != m_windows.end())
            found->second.mapped = type == XCB_MAP_NOTIFY;
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
        // A destroyed window cannot become viewable, so this returns before the viewable check.
        m_windows.erase(window);
        if (window == run.window)
            run.destroyed = true;
        return;
    }
    default:
        return;
    }

    if (run.window != 0 && run.viewableNs == 0) {
        if (const auto inside = viewableInside(run.window)) {
            run.viewableNs = stamped.ns;
            run.inside = *inside;
            // For a 1000 x 500 inside: 500000 flags, all false, and undrawn 500000.
            run.undrawn = std::size_t(inside->width) * inside->height;
            run.drawn.assign(run.undrawn, false);
        }
    }
}

void LaunchWatch::identify(Run &run, xcb_window_t window)
{
    // Asks for one 32-bit CARDINAL; a missing property or one of another type yields a value
    // length other than 4 bytes and leaves the window unclaimed.
    const auto reply = own(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, false, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) != 4)
        return;
    std::uint32_t pid = 0;
    std::memcpy(&pid, xcb_get_property_value(reply.get()), sizeof pid);
    if (pid_t(pid) == run.pid)
        run.window = window;
}

void LaunchWatch::learn(xcb_window_t window)
{
    // The root's children are known from their creation on. A window manager
    // that nests the window deeper has windows of its own in between, which
    // are asked for once and followed from then on.
    while (window != m_root && !m_windows.count(window)) {
        // The mask is set before the queries, so a change made after their replies is still
        // reported.
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &followed);
        const auto treeCookie = xcb_query_tree(m_connection, window);
        const auto geometryCookie = xcb_get_geometry(m_connection, window);
        const auto attributesCookie = xcb_get_window_attributes(m_connection, window);
        const auto tree = own(xcb_query_tree_reply(m_connection, treeCookie, nullptr));
        const auto geometry = own(xcb_get_geometry_reply(m_connection, geometryCookie, nullptr));
        const auto attributes = own(xcb_get_window_attributes_reply(m_connection, attributesCookie, nullptr));
        // If any query fails, for instance because the window is already gone, learning stops and
        // viewableInside() reports the window as not viewable.
        if (!tree || !geometry || !attributes)
            return;
        m_windows[window] = {tree->parent, geometry->x, geometry->y, geometry->width, geometry->height,
                             geometry->border_width, attributes->map_state != XCB_MAP_STATE_UNMAPPED};
        // Climbs until it reaches a known window or the root.
        window = tree->parent;
    }
}

std::optional<xcb_rectangle_t> LaunchWatch::viewableInside(xcb_window_t window) const
{
    const auto self = m_windows.find(window);
    if (self == m_windows.end())
        return std::nullopt;
    // For example, a frame at (100, 50) under the root holding the window at (4, 24), all borders
    // 0, gives x 104 and y 74. Width and height are the inside, without the border.
    int x = 0, y = 0;
    for (xcb_window_t at = window; at != m_root;) {
        const auto found = m_windows.find(at);
        if (found == m_windows.end() || !found->second.mapped)
            return std::nullopt;
        // A position is that of the border's outer corner within the
        // parent's inside.
        x += found->second.x + found->second.border;
        y += found->second.y + found->second.border;
        at = found->second.parent;
    }
    return xcb_rectangle_t{std::int16_t(x), std::int16_t(y), std::uint16_t(self->second.width),
                           std::uint16_t(self->second.height)};
}

void LaunchWatch::addDamage(Run &run, const xcb_rectangle_t &area, std::int64_t ns)
{
    const xcb_rectangle_t &inside = run.inside;
    // Clips the damage, given in root coordinates, to the inside. Inside (104, 74, 1000, 500) and
    // damage (0, 0, 200, 100) give x 104..199 and y 74..99, which is 2496 pixels. A rectangle
    // wholly outside marks none.
    const int left = std::max<int>(area.x, inside.x);
    const int top = std::max<int>(area.y, inside.y);
    const int right = std::min<int>(area.x + area.width, inside.x + inside.width);
    const int bottom = std::min<int>(area.y + area.height, inside.y + inside.height);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::size_t at = std::size_t(y - inside.y) * inside.width + std::size_t(x - inside.x);
            // Each pixel counts once, so overlapping damage does not lower undrawn twice.
            if (!run.drawn[at]) {
                run.drawn[at] = true;
                --run.undrawn;
            }
        }
    }
    // paintedNs takes the stamp of the damage that covered the last pixel.
    if (run.undrawn == 0)
        run.paintedNs = ns;
}

void LaunchWatch::endProgram(Run &run, std::int64_t deadlineNs)
{
    // SIGKILL ends the program at once; waitpid reaps it so no zombie is left.
    kill(run.pid, SIGKILL);
    waitpid(run.pid, nullptr, 0);
    // The next run starts with this one's window gone from the screen.
    while (run.window != 0 && !run.destroyed) {
        const StampedEvents::Event event = m_events->next(deadlineNs);
        if (!event.event)
            return;
        handle(run, event);
    }
}
