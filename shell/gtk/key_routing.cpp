#include "key_routing.hpp"

#include "web_process.hpp"

#include <optional>

namespace norvak::shell::gtk {
namespace {

// Tells the engine's re-delivery of a key apart from a new key press: the
// engine hands back the very event it was offered.
struct KeySignature {
    guint32 time = 0;
    guint keyval = 0;
    guint16 keycode = 0;

    friend bool operator==(const KeySignature&, const KeySignature&) = default;
};

struct KeyRouting {
    // The last press offered to the focus widget and not yet handed back.
    std::optional<KeySignature> offered;
    // The last press handed back; should it come yet again, it is dropped,
    // so no key can go round between the window and the engine.
    std::optional<KeySignature> handed_back;
    // Cleared by GTK when the menu bar or the view goes away.
    GtkMenuShell* menu_bar = nullptr;
    WebKitWebView* view = nullptr;
};

// A page in a web process that has ended or hangs never hands a key back.
bool page_can_answer(const KeyRouting& routing)
{
    return routing.view && web_process_answers(routing.view);
}

// GTK's menu bar opens on its own key from a window handler that never runs
// once this routing has taken the key, so the routing opens it itself.
bool open_menu_bar(const KeyRouting& routing, GtkWindow* window, const GdkEventKey* event)
{
    if (!routing.menu_bar || !gtk_widget_is_visible(GTK_WIDGET(routing.menu_bar))) return false;
    gchar* accelerator = nullptr;
    g_object_get(gtk_widget_get_settings(GTK_WIDGET(window)), "gtk-menu-bar-accel", &accelerator, nullptr);
    guint keyval = 0;
    GdkModifierType modifiers{};
    if (accelerator) gtk_accelerator_parse(accelerator, &keyval, &modifiers);
    g_free(accelerator);
    const guint mask = gtk_accelerator_get_default_mod_mask();
    if (keyval == 0 || event->keyval != keyval || (event->state & mask) != (modifiers & mask)) return false;
    gtk_menu_shell_select_first(routing.menu_bar, FALSE);
    return true;
}

gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data)
{
    auto& routing = *static_cast<KeyRouting*>(data);
    GtkWindow* window = GTK_WINDOW(widget);
    const KeySignature key{event->time, event->keyval, event->hardware_keycode};

    if (routing.handed_back == key) return TRUE;
    // The menu bar's key is the shell's, as the menu key is the system's on
    // macOS: a page that keeps every key cannot shut keyboard and screen
    // reader users out of the menus, and the menu need not wait for the page,
    // which on Wayland can cost it the grab it opens with.
    if (open_menu_bar(routing, window, event)) return TRUE;
    if (!page_can_answer(routing)) {
        if (gtk_window_activate_key(window, event)) return TRUE;
        if (!gtk_window_propagate_key_event(window, event)) gtk_bindings_activate_event(G_OBJECT(window), event);
        return TRUE;
    }
    const bool returning = routing.offered == key;
    if (returning) {
        routing.offered.reset();
        routing.handed_back = key;
    } else {
        routing.offered = key;
    }

    // The web view takes a new key for the page and answers at once; a key it
    // hands back it passes on up unhandled. It must see its handed-back key
    // here once more: otherwise it would pass on the next new key instead.
    if (gtk_window_propagate_key_event(window, event)) return TRUE;
    // Nothing in the focus chain took a new key (the focus is not in the
    // page), so none will come back: it is the menu's turn now as well.
    if (!returning) routing.offered.reset();
    if (!gtk_window_activate_key(window, event)) gtk_bindings_activate_event(G_OBJECT(window), event);
    // GTK's own handler would offer the key to the focus widget a second time.
    return TRUE;
}

} // namespace

void route_keys_page_first(GtkWindow* window, WebKitWebView* view, GtkMenuShell* menu_bar)
{
    auto* routing = new KeyRouting{};
    routing->menu_bar = menu_bar;
    routing->view = view;
    if (menu_bar) g_object_add_weak_pointer(G_OBJECT(menu_bar), reinterpret_cast<gpointer*>(&routing->menu_bar));
    if (view) {
        g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&routing->view));
        watch_web_process(view);
    }
    g_signal_connect_data(
        window, "key-press-event", G_CALLBACK(on_key_press), routing,
        [](gpointer data, GClosure*) {
            auto* routing = static_cast<KeyRouting*>(data);
            if (routing->menu_bar)
                g_object_remove_weak_pointer(G_OBJECT(routing->menu_bar),
                                             reinterpret_cast<gpointer*>(&routing->menu_bar));
            if (routing->view)
                g_object_remove_weak_pointer(G_OBJECT(routing->view), reinterpret_cast<gpointer*>(&routing->view));
            delete routing;
        },
        GConnectFlags{});
}

} // namespace norvak::shell::gtk
