// Runs inside the engine's web process. Gives every frame a native function
// that forwards a string to the UI process together with the URL of the frame
// that called it: the engine's own message handlers cannot tell the shell
// which frame spoke.

#include <webkit2/webkit-web-extension.h>

#include <string>

namespace {

constexpr const char* kMessageName = "ipc";

struct FrameChannel {
    GWeakRef page;
    GWeakRef frame;
};

void free_channel(gpointer data)
{
    auto* channel = static_cast<FrameChannel*>(data);
    g_weak_ref_clear(&channel->page);
    g_weak_ref_clear(&channel->frame);
    delete channel;
}

void post(JSCValue* body, gpointer data)
{
    auto* channel = static_cast<FrameChannel*>(data);
    auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&channel->page));
    auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&channel->frame));
    if (page) {
        // Only strings travel; anything else arrives as an absent body.
        char* text = jsc_value_is_string(body) ? jsc_value_to_string(body) : nullptr;
        const char* uri = frame ? webkit_frame_get_uri(frame) : nullptr;
        GVariant* parameters = g_variant_new("(msms)", text, uri);
        webkit_web_page_send_message_to_view(page, webkit_user_message_new(kMessageName, parameters), nullptr,
                                             nullptr, nullptr);
        g_free(text);
    }
    if (frame) g_object_unref(frame);
    if (page) g_object_unref(page);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer name)
{
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    auto* channel = new FrameChannel;
    g_weak_ref_init(&channel->page, page);
    g_weak_ref_init(&channel->frame, frame);
    JSCValue* function = jsc_value_new_function(context, nullptr, G_CALLBACK(post), channel, free_channel, G_TYPE_NONE,
                                                1, JSC_TYPE_VALUE);
    JSCValue* global = jsc_context_get_global_object(context);
    // Configurable and not enumerable: the top frame's first script takes the
    // function and deletes the global.
    jsc_value_object_define_property_data(global, static_cast<const char*>(name), JSC_VALUE_PROPERTY_CONFIGURABLE,
                                          function);
    g_object_unref(global);
    g_object_unref(function);
    g_object_unref(context);
}

} // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension*,
                                                                               const GVariant* user_data)
{
    const char* name = g_variant_get_string(const_cast<GVariant*>(user_data), nullptr);
    g_signal_connect_data(webkit_script_world_get_default(), "window-object-cleared",
                          G_CALLBACK(on_window_object_cleared), g_strdup(name),
                          [](gpointer data, GClosure*) { g_free(data); }, static_cast<GConnectFlags>(0));
}
