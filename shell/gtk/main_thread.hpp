#pragma once

#include <functional>

namespace norvak::shell::gtk {

// Queues the task on the default main context; callable from any thread.
// Tasks run in the order posted, a few milliseconds of them per loop turn.
void post_to_main_context(std::function<void()> task);

} // namespace norvak::shell::gtk
