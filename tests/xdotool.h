#pragma once

#include <QString>

#include <optional>

// Real input, as from the user's own keyboard and mouse: xdotool sends it
// through the X server, which gives it to the window under the pointer or
// with the focus, as it would any other.
namespace xdotool {

// Runs xdotool with these arguments, separated by spaces, for example
// "key comma" or "mousemove 960 540 click 1" (a place on the screen). Returns
// what it printed, or nothing, with a warning saying why, when it failed.
std::optional<QString> run(const QString &arguments);

} // namespace xdotool
