#pragma once

#include <chrono>
#include <functional>

namespace norvak::shell::gtk {

// Queues the task on the default main context; callable from any thread.
// Tasks run in the order posted, a few milliseconds of them per loop turn.
// After close_main_context() nothing posted runs any more.
void post_to_main_context(std::function<void()> task);

// Ends main-thread work for good, once the loop has ended: queued tasks are
// left unrun (what they hold stays alive until the process exits), later
// ones are dropped.
void close_main_context();

// Queues the task as post_to_main_context() does once the delay has passed.
void post_to_main_context_after(std::chrono::milliseconds delay, std::function<void()> task);

} // namespace norvak::shell::gtk
