#include "key_routing.hpp"

#include "shell/key_routing.hpp"
#include "web_process.hpp"

#include <algorithm>
#include <memory>

namespace norvak::shell::gtk {
namespace {

struct KeyRouting {
    KeyRouting(Platform& platform, GtkWindow* window, WebKitWebView* view, GtkMenuShell* menu_bar,
               std::vector<std::string> page_actions)
        : keys(platform,
               [this](std::function<void()> then) {
                   if (!this->view) return then();
                   when_page_has_answered(this->view, [then = std::move(then)](bool) { then(); });
               }),
          window(window), menu_bar(menu_bar), view(view), page_actions(std::move(page_actions))
    {
    }

    PageFirstKeys keys;
    GtkWindow* window;
    // Cleared by GTK when the menu bar or the view goes away.
    GtkMenuShell* menu_bar;
    WebKitWebView* view;
    // The detailed actions that act in the page, which wait for its answer.
    std::vector<std::string> page_actions;
};

using EventCopy = std::shared_ptr<GdkEvent>;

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

void run_shortcuts(GtkWindow* window, GdkEventKey* event)
{
    if (!gtk_window_activate_key(window, event)) gtk_bindings_activate_event(G_OBJECT(window), event);
}

bool names_page_action(const KeyRouting& routing, const GdkEventKey* event)
{
    GtkApplication* app = gtk_window_get_application(routing.window);
    if (!app) return false;
    const auto modifiers = static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
    gchar* accelerator = gtk_accelerator_name(gdk_keyval_to_lower(event->keyval), modifiers);
    gchar** actions = gtk_application_get_actions_for_accel(app, accelerator);
    bool found = false;
    for (gchar** action = actions; action && *action; ++action)
        found = found || std::ranges::find(routing.page_actions, *action) != routing.page_actions.end();
    g_strfreev(actions);
    g_free(accelerator);
    return found;
}

// A press the page left unanswered: the window's and the application's
// shortcuts act on it now; an editing command would only queue behind it.
void run_unanswered(const KeyRouting& routing, const EventCopy& press)
{
    if (!names_page_action(routing, &press->key)) gtk_window_activate_key(routing.window, &press->key);
}

gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data)
{
    auto& routing = *static_cast<KeyRouting*>(data);
    GtkWindow* window = GTK_WINDOW(widget);
    const KeyPress press{event->time, event->keyval, event->hardware_keycode};
    const bool in_page = routing.view && gtk_window_get_focus(window) == GTK_WIDGET(routing.view);
    const bool answers = routing.view && web_process_answers(routing.view);
    const KeyStep step = routing.keys.on_press(press, in_page ? KeyFocus::Page : KeyFocus::Elsewhere,
                                               answers ? PageState::Answers : PageState::Gone);
    switch (step) {
    case KeyStep::Drop:
        return TRUE;
    case KeyStep::HandedBack:
        // The view passes its handed-back press on up unhandled. It must see
        // it here once more: otherwise it would pass on the next new press.
        if (!gtk_window_propagate_key_event(window, event)) run_shortcuts(window, event);
        return TRUE;
    case KeyStep::HandedBackLate:
        gtk_window_propagate_key_event(window, event);
        return TRUE;
    case KeyStep::ShortcutsFirst:
        // The menu bar's key is the shell's, as the menu key is the system's
        // on macOS: a page that keeps every key cannot shut keyboard and
        // screen reader users out of the menus, and the menu need not wait
        // for the page, which on Wayland can cost it the grab it opens with.
        if (open_menu_bar(routing, window, event) || gtk_window_activate_key(window, event)) return TRUE;
        if (!gtk_window_propagate_key_event(window, event)) gtk_bindings_activate_event(G_OBJECT(window), event);
        return TRUE;
    case KeyStep::OfferToPage:
    case KeyStep::FocusFirst:
        if (open_menu_bar(routing, window, event)) return TRUE;
        if (gtk_window_propagate_key_event(window, event)) {
            if (step == KeyStep::OfferToPage)
                routing.keys.offered(press,
                                     [&routing, copy = EventCopy(gdk_event_copy(reinterpret_cast<GdkEvent*>(event)),
                                                                 gdk_event_free)] { run_unanswered(routing, copy); });
            return TRUE;
        }
        // Nothing in the focus chain took the press, so none comes back.
        run_shortcuts(window, event);
        // GTK's own handler would offer the press to the focus widget again.
        return TRUE;
    }
    return TRUE;
}

} // namespace

void route_keys_page_first(Platform& platform, GtkWindow* window, WebKitWebView* view, GtkMenuShell* menu_bar,
                           std::vector<std::string> page_actions)
{
    auto* routing = new KeyRouting(platform, window, view, menu_bar, std::move(page_actions));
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
