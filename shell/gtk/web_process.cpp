#include "web_process.hpp"

#include <memory>

namespace norvak::shell::gtk {
namespace {

struct WebProcessState {
    // A new load starts another process, so it clears this.
    bool ended = false;
};

GQuark state_key()
{
    static const GQuark key = g_quark_from_static_string("norvak-web-process");
    return key;
}

WebProcessState* state_of(WebKitWebView* view)
{
    return static_cast<WebProcessState*>(g_object_get_qdata(G_OBJECT(view), state_key()));
}

} // namespace

void watch_web_process(WebKitWebView* view)
{
    if (state_of(view)) return;
    auto* state = new WebProcessState;
    // Freed with the view, which disconnects the handlers before.
    g_object_set_qdata_full(G_OBJECT(view), state_key(), state,
                            [](gpointer data) { delete static_cast<WebProcessState*>(data); });
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                         static_cast<WebProcessState*>(data)->ended = true;
                     }),
                     state);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         if (event == WEBKIT_LOAD_STARTED) static_cast<WebProcessState*>(data)->ended = false;
                     }),
                     state);
}

bool web_process_answers(WebKitWebView* view)
{
    const WebProcessState* state = state_of(view);
    return !(state && state->ended) && webkit_web_view_get_is_web_process_responsive(view);
}

void when_page_has_answered(WebKitWebView* view, std::function<void(bool ran)> then)
{
    using Then = std::function<void(bool)>;
    webkit_web_view_evaluate_javascript(
        view, "0", -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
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
