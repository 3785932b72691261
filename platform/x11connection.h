#pragma once

#include <cstdlib>
#include <memory>

struct xcb_connection_t;

namespace platform {

// Qt's own connection to the X server, where the program runs on X11; null
// on any other platform.
xcb_connection_t *x11Connection();

// A reply of the X server, freed as xcb hands it over.
struct X11ReplyFree
{
    void operator()(void *reply) const { std::free(reply); }
};
template<typename Reply>
using X11Reply = std::unique_ptr<Reply, X11ReplyFree>;

} // namespace platform
