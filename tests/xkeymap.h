#pragma once

#include <QList>

#include <cstdint>
#include <utility>

// The X server's keyboard map, as a user's layout sets it.
namespace xkeymap {

// Gives each pair of keysyms (plain, with Shift) a key of its own that had
// none, on this program's X server, and waits until the server has made the
// change. Input tools then type these keysyms like any other key, instead
// of lending one a key for a moment; a program that loads the map only when
// told of such a loan may miss it, and the key with it.
bool addKeys(const QList<std::pair<std::uint32_t, std::uint32_t>> &keysyms);

} // namespace xkeymap
