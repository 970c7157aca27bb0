#include "key_routing.hpp"

#include "web_process.hpp"

#include <algorithm>
#include <memory>

namespace norvak::shell::gtk {
namespace {

using EventCopy = std::shared_ptr<GdkEvent>;

void run_shortcuts(GtkWindow* window, GdkEventKey* event)
{
    if (!gtk_window_activate_key(window, event)) gtk_bindings_activate_event(G_OBJECT(window), event);
}

template <typename Object>
void watch_pointer(Object*& pointer)
{
    if (pointer) g_object_add_weak_pointer(G_OBJECT(pointer), reinterpret_cast<gpointer*>(&pointer));
}

template <typename Object>
void unwatch_pointer(Object*& pointer)
{
    if (pointer) g_object_remove_weak_pointer(G_OBJECT(pointer), reinterpret_cast<gpointer*>(&pointer));
}

} // namespace

PageFirstKeyRouting::PageFirstKeyRouting(Platform& platform, GtkWindow* window, WebKitWebView* view,
                                         std::function<bool()> page_answers, GtkMenuShell* menu_bar,
                                         std::vector<std::string> page_actions)
    : keys_(platform,
            [view](std::function<void()> then) {
                when_page_has_answered(view, [then = std::move(then)](bool) { then(); });
            }),
      window_(window), menu_bar_(menu_bar), view_(view), page_answers_(std::move(page_answers)),
      page_actions_(std::move(page_actions))
{
    watch_pointer(window_);
    watch_pointer(menu_bar_);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(on_key_press), this);
}

PageFirstKeyRouting::~PageFirstKeyRouting()
{
    if (window_) g_signal_handlers_disconnect_by_data(window_, this);
    unwatch_pointer(window_);
    unwatch_pointer(menu_bar_);
}

bool PageFirstKeyRouting::open_menu_bar(const GdkEventKey* event) const
{
    if (!menu_bar_ || !gtk_widget_is_visible(GTK_WIDGET(menu_bar_))) return false;
    gchar* accelerator = nullptr;
    g_object_get(gtk_widget_get_settings(GTK_WIDGET(window_)), "gtk-menu-bar-accel", &accelerator, nullptr);
    guint keyval = 0;
    GdkModifierType modifiers{};
    if (accelerator) gtk_accelerator_parse(accelerator, &keyval, &modifiers);
    g_free(accelerator);
    const guint mask = gtk_accelerator_get_default_mod_mask();
    if (keyval == 0 || event->keyval != keyval || (event->state & mask) != (modifiers & mask)) return false;
    gtk_menu_shell_select_first(menu_bar_, FALSE);
    return true;
}

bool PageFirstKeyRouting::names_page_action(const GdkEventKey* event) const
{
    GtkApplication* app = gtk_window_get_application(window_);
    if (!app) return false;
    const auto modifiers = static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
    gchar* accelerator = gtk_accelerator_name(gdk_keyval_to_lower(event->keyval), modifiers);
    gchar** actions = gtk_application_get_actions_for_accel(app, accelerator);
    bool found = false;
    for (gchar** action = actions; action && *action; ++action)
        found = found || std::ranges::find(page_actions_, *action) != page_actions_.end();
    g_strfreev(actions);
    g_free(accelerator);
    return found;
}

void PageFirstKeyRouting::run_unanswered(GdkEventKey* press) const
{
    if (window_ && !names_page_action(press)) gtk_window_activate_key(window_, press);
}

gboolean PageFirstKeyRouting::on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data)
{
    auto& routing = *static_cast<PageFirstKeyRouting*>(data);
    GtkWindow* window = GTK_WINDOW(widget);
    const KeyPress press{event->time, event->keyval, event->hardware_keycode};
    const bool in_page = gtk_window_get_focus(window) == GTK_WIDGET(routing.view_);
    const KeyStep step = routing.keys_.on_press(press, in_page ? KeyFocus::Page : KeyFocus::Elsewhere,
                                                routing.page_answers_() ? PageState::Answers : PageState::Gone);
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
        if (routing.open_menu_bar(event) || gtk_window_activate_key(window, event)) return TRUE;
        if (!gtk_window_propagate_key_event(window, event)) gtk_bindings_activate_event(G_OBJECT(window), event);
        return TRUE;
    case KeyStep::OfferToPage:
    case KeyStep::FocusFirst:
        if (routing.open_menu_bar(event)) return TRUE;
        if (gtk_window_propagate_key_event(window, event)) {
            if (step == KeyStep::OfferToPage)
                routing.keys_.offered(
                    press, [&routing, copy = EventCopy(gdk_event_copy(reinterpret_cast<GdkEvent*>(event)),
                                                       gdk_event_free)] { routing.run_unanswered(&copy->key); });
            return TRUE;
        }
        // Nothing in the focus chain took the press, so none comes back.
        run_shortcuts(window, event);
        // GTK's own handler would offer the press to the focus widget again.
        return TRUE;
    }
    return TRUE;
}

} // namespace norvak::shell::gtk
