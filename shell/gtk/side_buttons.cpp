/*
 * Turns presses and releases of a mouse's two side buttons over a web view into scripts run in its
 * page, while other buttons pass on untouched. One state object per view, attached at setup,
 * carries the click counter and the held buttons from event to event. The same handler serves both
 * signals, so a release finds what its press recorded.
 */
#include "side_buttons.hpp"

#include "shell/side_button_script.hpp"

#include <optional>

namespace norvak::shell::gtk {
namespace {

constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

std::optional<SideButton> side_button(guint button)
{
    if (button == kBackButton) return SideButton::Back;
    if (button == kForwardButton) return SideButton::Forward;
    return std::nullopt;
}

struct SideButtonState {
    ClickCounter clicks;
    // GDK's button masks stop at button 5, so the side buttons are tracked here.
    bool back_down = false;
    bool forward_down = false;
};

// The property read overwrites both starting values with the desktop's settings. It happens once
// per view, so a later change of the settings does not reach the counter.
ClickCounter system_click_counter(GtkWidget* widget)
{
    int interval = 400;
    int distance = 5;
    g_object_get(gtk_widget_get_settings(widget), "gtk-double-click-time", &interval, "gtk-double-click-distance",
                 &distance, nullptr);
    return ClickCounter(static_cast<std::uint32_t>(interval), distance);
}

KeyModifiers modifiers_of(GtkWidget* widget, guint state)
{
    // Super arrives as a real modifier (Mod4); the virtual one names it.
    GdkModifierType virtual_state = static_cast<GdkModifierType>(state);
    // Works on a copy, which gains the virtual bits; the other three flags are read from the state
    // as it came.
    gdk_keymap_add_virtual_modifiers(gdk_keymap_get_for_display(gtk_widget_get_display(widget)), &virtual_state);
    return {(state & GDK_CONTROL_MASK) != 0, (virtual_state & GDK_SUPER_MASK) != 0, (state & GDK_SHIFT_MASK) != 0,
            (state & GDK_MOD1_MASK) != 0};
}

// The pointer in the view's own coordinates, whichever window GDK reported
// the event for.
void view_position(GtkWidget* widget, const GdkEventButton* event, double& x, double& y)
{
    int origin_x = 0;
    int origin_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &origin_x, &origin_y);
    // A widget without a window of its own gets its parent's here, so its place within that window
    // is added. With the window at (100, 50), the widget at (0, 40) and the pointer at (130, 120),
    // the result is (30, 30).
    if (!gtk_widget_get_has_window(widget)) {
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        origin_x += allocation.x;
        origin_y += allocation.y;
    }
    x = event->x_root - origin_x;
    y = event->y_root - origin_y;
}

gboolean on_button(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
    const std::optional<SideButton> button = side_button(event->button);
    if (!button) return FALSE;
    // GDK follows the second and third press of a quick sequence with a
    // double- and triple-click event of its own; the press itself already
    // reached the page.
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;

    auto& state = *static_cast<SideButtonState*>(data);
    const bool press = event->type == GDK_BUTTON_PRESS;
    SideButtonEvent page_event;
    page_event.button = *button;
    page_event.action = press ? ButtonAction::Press : ButtonAction::Release;
    view_position(widget, event, page_event.x, page_event.y);
    (*button == SideButton::Back ? state.back_down : state.forward_down) = press;
    // The held flag is updated before this, so a press counts its own button and a release no
    // longer does: with Back held, pressing Forward gives both, releasing it Back alone. Button 3
    // comes before button 2 because the flags go by position.
    page_event.buttons = buttons_mask({(event->state & GDK_BUTTON1_MASK) != 0, (event->state & GDK_BUTTON3_MASK) != 0,
                                       (event->state & GDK_BUTTON2_MASK) != 0, state.back_down, state.forward_down});
    page_event.click_count =
        press ? state.clicks.press(*button, event->time, page_event.x, page_event.y) : state.clicks.release(*button);
    page_event.modifiers = modifiers_of(widget, event->state);

    const std::string script = side_button_script(page_event);
    // No callback is given, so the script's result and errors are dropped.
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(widget), script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    return TRUE;
}

} // namespace

void take_side_buttons(WebKitWebView* view)
{
    auto* state = new SideButtonState{system_click_counter(GTK_WIDGET(view))};
    // The view owns the state and frees it with itself. Call once per view: a second call under
    // this key would free the state the first handlers still point to.
    g_object_set_data_full(G_OBJECT(view), "norvak-side-buttons", state,
                           [](gpointer data) { delete static_cast<SideButtonState*>(data); });
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button), state);
    g_signal_connect(view, "button-release-event", G_CALLBACK(on_button), state);
}

} // namespace norvak::shell::gtk
