/*
 * Turns button events on the web view into inputs for the shared tracker and acts on its verdict.
 * Presses and releases both arrive in on_button, which lets go at once of buttons the tracker does
 * not keep, and otherwise gathers place, time, held buttons and modifiers. A kept event ends
 * there, after its script, if there is one, has been sent to the page; any other goes on to the
 * engine.
 */
#include "side_buttons.hpp"

#include "shell/side_button_script.hpp"

#include <string>

namespace norvak::shell::gtk {
namespace {

SideButtonTracker system_tracker(GtkWidget* widget)
{
    // GObject writes these properties through int pointers, so the conversion waits until the
    // return.
    int interval = 400;
    int distance = 5;
    g_object_get(gtk_widget_get_settings(widget), "gtk-double-click-time", &interval, "gtk-double-click-distance",
                 &distance, nullptr);
    return {static_cast<std::uint32_t>(interval), static_cast<double>(distance)};
}

KeyModifiers modifiers_of(GtkWidget* widget, guint state)
{
    // Super arrives as a real modifier (Mod4); the virtual one names it.
    GdkModifierType virtual_state = static_cast<GdkModifierType>(state);
    // Only the copy gains the virtual bits; Control, Shift and Mod1 are read from the event's own
    // state.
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
    // A widget without its own window is placed inside its parent's: with that window at root x
    // 100 and an allocation x of 20, a pointer at root 150 is at 30 in the view.
    if (!gtk_widget_get_has_window(widget)) {
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        origin_x += allocation.x;
        origin_y += allocation.y;
    }
    x = event->x_root - origin_x;
    y = event->y_root - origin_y;
}

ButtonInput::Kind input_kind(GdkEventType type)
{
    if (type == GDK_BUTTON_PRESS) return ButtonInput::Kind::Press;
    if (type == GDK_BUTTON_RELEASE) return ButtonInput::Kind::Release;
    // GDK sends its double and triple press events in addition to the plain presses, so they must
    // not count as further presses.
    return ButtonInput::Kind::RepeatedClick;
}

} // namespace

SideButtons::SideButtons(WebKitWebView* view) : view_(view), tracker_(system_tracker(GTK_WIDGET(view)))
{
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button), this);
}

SideButtons::~SideButtons()
{
    // Both handlers carry this object as their data, so one call removes both before the pointer
    // dangles.
    g_signal_handlers_disconnect_by_data(view_, this);
}

gboolean SideButtons::on_button(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
    // Only a side button is worth reading the pointer's place for.
    if (!SideButtonTracker::keeps(event->button)) return FALSE;
    ButtonInput input;
    input.number = event->button;
    input.kind = input_kind(event->type);
    input.time_ms = event->time;
    view_position(widget, event, input.x, input.y);
    // The state holds the buttons down just before this event; GDK numbers the middle one 2 and
    // the secondary one 3.
    input.primary = (event->state & GDK_BUTTON1_MASK) != 0;
    input.secondary = (event->state & GDK_BUTTON3_MASK) != 0;
    input.middle = (event->state & GDK_BUTTON2_MASK) != 0;
    input.modifiers = modifiers_of(widget, event->state);
    const auto kept = static_cast<SideButtons*>(data)->tracker_.on_button(input);
    if (!kept) return FALSE;
    if (kept->to_page) {
        const std::string script = side_button_script(*kept->to_page);
        webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(widget), script.c_str(), static_cast<gssize>(script.size()),
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    return TRUE;
}

} // namespace norvak::shell::gtk
