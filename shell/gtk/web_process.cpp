/*
 * Learns that a page has worked through its messages by sending it a trivial script and running
 * the callback when the result arrives.
 */
#include "web_process.hpp"

#include <memory>

namespace norvak::shell::gtk {
void when_page_has_answered(WebKitWebView* view, std::function<void(bool ran)> then)
{
    using Then = std::function<void(bool)>;
    webkit_web_view_evaluate_javascript(
        view, "0", -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes back the heap copy passed as data, which is freed after the call below.
            const std::unique_ptr<Then> then(static_cast<Then*>(data));
            GError* error = nullptr;
            if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error))
                g_object_unref(value);
            const bool ran = error == nullptr;
            g_clear_error(&error);
            (*then)(ran);
        },
        new Then(std::move(then)));
}

} // namespace norvak::shell::gtk
