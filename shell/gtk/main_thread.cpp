#include "main_thread.hpp"

#include <glib.h>

#include <deque>
#include <mutex>

namespace norvak::shell::gtk {
namespace {

// Work for one turn of the loop at most; the rest waits for the next turn,
// so that a burst of posted tasks never holds up input and drawing.
constexpr gint64 kSliceMicroseconds = 4000;

struct MainQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    bool scheduled = false;
    bool closed = false;
};

// Never destroyed: tasks still queued when the process ends may post again
// from their destructors (an unanswered request answers itself).
MainQueue& main_queue()
{
    static auto* queue = new MainQueue;
    return *queue;
}

gboolean run_slice(gpointer)
{
    MainQueue& queue = main_queue();
    const gint64 deadline = g_get_monotonic_time() + kSliceMicroseconds;
    do {
        std::function<void()> task;
        {
            std::scoped_lock lock(queue.mutex);
            if (queue.tasks.empty() || queue.closed) {
                queue.scheduled = false;
                return G_SOURCE_REMOVE;
            }
            task = std::move(queue.tasks.front());
            queue.tasks.pop_front();
        }
        task();
    } while (g_get_monotonic_time() < deadline);
    return G_SOURCE_CONTINUE;
}

} // namespace

void close_main_context()
{
    MainQueue& queue = main_queue();
    std::scoped_lock lock(queue.mutex);
    queue.closed = true;
}

void post_to_main_context(std::function<void()> task)
{
    MainQueue& queue = main_queue();
    std::unique_lock lock(queue.mutex);
    if (queue.closed) {
        // Destroyed outside the lock: what it holds may post again.
        lock.unlock();
        task = nullptr;
        return;
    }
    queue.tasks.push_back(std::move(task));
    // Always queued, never run in place: a caller on the main thread may be
    // inside an engine callback that must return first.
    if (!queue.scheduled) {
        queue.scheduled = true;
        g_idle_add_full(G_PRIORITY_DEFAULT, run_slice, nullptr, nullptr);
    }
}

void post_to_main_context_after(std::chrono::milliseconds delay, std::function<void()> task)
{
    using Task = std::function<void()>;
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
            // Through the queue, so that a closed main context runs it no more.
            post_to_main_context(std::move(*static_cast<Task*>(data)));
            return G_SOURCE_REMOVE;
        },
        new Task(std::move(task)), [](gpointer data) { delete static_cast<Task*>(data); });
}

} // namespace norvak::shell::gtk
