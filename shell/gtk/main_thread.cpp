#include "main_thread.hpp"

#include <glib.h>

namespace norvak::shell::gtk {

void post_to_main_context(std::function<void()> task)
{
    auto* boxed = new std::function<void()>(std::move(task));
    // Always queued, never run in place: a caller on the main thread may be
    // inside an engine callback that must return first.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

} // namespace norvak::shell::gtk
