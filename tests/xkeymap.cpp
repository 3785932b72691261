/*
 * Gives each wanted keysym pair a keycode that has no keysyms at all. The current map is read
 * once, free keycodes are taken in order, and each one gets its own change request with the pair
 * in its first two levels.
 */
#include "xkeymap.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace xkeymap {

bool addKeys(const QList<std::pair<std::uint32_t, std::uint32_t>> &keysyms)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t *connection = x11->connection();
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    // For example, keycodes 8 to 255 give a count of 248, and index k is keycode 8 + k.
    const int count = setup->max_keycode - setup->min_keycode + 1;

    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
        xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr),
        &std::free);
    // At least two levels are needed to hold the plain and shifted keysyms.
    if (!map || map->keysyms_per_keycode < 2)
        return false;
    const xcb_keysym_t *current = xcb_get_keyboard_mapping_keysyms(map.get());
    const int perCode = map->keysyms_per_keycode;

    auto wanted = keysyms.cbegin();
    for (int key = 0; key < count && wanted != keysyms.cend(); ++key) {
        const xcb_keysym_t *symbols = current + key * perCode;
        // A keycode with any keysym set is in use and is left alone.
        if (std::any_of(symbols, symbols + perCode, [](xcb_keysym_t s) { return s != 0; }))
            continue;
        std::vector<xcb_keysym_t> levels(perCode, 0);
        levels[0] = wanted->first;
        levels[1] = wanted->second;
        xcb_change_keyboard_mapping(connection, 1, static_cast<xcb_keycode_t>(first + key),
                                    static_cast<std::uint8_t>(perCode), levels.data());
        ++wanted;
    }
    // A reply to a later request means the server has handled the change.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // False when the free keycodes ran out before every pair was placed, or when the connection
    // broke.
    return wanted == keysyms.cend() && !xcb_connection_has_error(connection);
}

} // namespace xkeymap
