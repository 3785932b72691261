#pragma once

namespace platform {

// Lets every event waiting on the user-interface thread run to completion,
// then returns.
void doEvents();

// Ends the program at once with status 0, from inside any handler: nothing
// of the program runs after it, events still waiting are dropped, and a
// handler that was letting events run does not resume.
[[noreturn]] void end();

} // namespace platform
