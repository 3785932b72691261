#pragma once

#include <cstdlib>
#include <memory>

struct xcb_connection_t;

namespace platform {

// Qt's own connection to the X server, where the program runs on X11; null
// on any other platform.
xcb_connection_t *x11Connection();

// A reply of the X server, freed as xcb hands it over.
template<typename Reply>
using X11Reply = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace platform
