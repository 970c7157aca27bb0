#include "paste_button.hpp"

#include <optional>

namespace norvak::shell::gtk {
namespace {

InputSource source_of(const GdkEventKey* event)
{
    return event->send_event ? InputSource::Synthetic : InputSource::User;
}

PasteKeyEvent key_event_of(const GdkEventKey* event)
{
    PasteKey key = PasteKey::Other;
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter || event->keyval == GDK_KEY_ISO_Enter)
        key = PasteKey::Return;
    else if (event->keyval == GDK_KEY_Escape)
        key = PasteKey::Escape;
    else if (event->is_modifier)
        key = PasteKey::Modifier;
    return {event->hardware_keycode, event->time, key, source_of(event)};
}

// The pointer over the view, in the view's allocation coordinates.
std::optional<ViewPoint> pointer_in(GtkWidget* view)
{
    GdkWindow* window = gtk_widget_get_window(view);
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(view));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!window || !pointer) return std::nullopt;
    int x = 0, y = 0;
    gdk_window_get_device_position(window, pointer, &x, &y, nullptr);
    if (!gtk_widget_get_has_window(view)) {
        GtkAllocation allocation;
        gtk_widget_get_allocation(view, &allocation);
        x -= allocation.x;
        y -= allocation.y;
    }
    return ViewPoint{x, y};
}

} // namespace

PasteButton::PasteButton(WebKitWebView* view)
    : view_(view), popover_(gtk_popover_new(GTK_WIDGET(view))), button_(gtk_button_new_with_label("Paste"))
{
    // Held, so that both outlive the window, which destroys its popovers
    // when it goes, until this lets them go.
    g_object_ref_sink(popover_);
    g_object_ref_sink(button_);
    gtk_popover_set_position(GTK_POPOVER(popover_), GTK_POS_BOTTOM);
    gtk_container_add(GTK_CONTAINER(popover_), button_);
    gtk_widget_show(button_);
    // Keys reach the view while the button is hidden, and the button while
    // it shows; the gate learns from both which keys are held.
    for (GtkWidget* widget : {GTK_WIDGET(view_), button_}) {
        g_signal_connect(widget, "key-press-event", G_CALLBACK(on_key_press), this);
        g_signal_connect(widget, "key-release-event", G_CALLBACK(on_key_release), this);
    }
    g_signal_connect(button_, "clicked", G_CALLBACK(on_clicked), this);
    g_signal_connect(popover_, "closed", G_CALLBACK(on_closed), this);
    g_signal_connect(popover_, "unmap", G_CALLBACK(on_unmap), this);
}

PasteButton::~PasteButton()
{
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(button_, this);
    g_signal_handlers_disconnect_by_data(popover_, this);
    gtk_widget_destroy(popover_);
    g_object_unref(button_);
    g_object_unref(popover_);
}

void PasteButton::ask(WebKitClipboardPermissionRequest* request)
{
    auto* permission = WEBKIT_PERMISSION_REQUEST(g_object_ref(request));
    apply(gate_.request(ClipboardReadAnswer([permission](ReadDecision decision) {
                            if (decision == ReadDecision::Allow)
                                webkit_permission_request_allow(permission);
                            else
                                webkit_permission_request_deny(permission);
                            g_object_unref(permission);
                        }),
                        ClipboardReadGate::Clock::now()));
}

void PasteButton::page_changed()
{
    apply(gate_.page_changed());
}

void PasteButton::apply(PasteButtonChange change)
{
    switch (change) {
    case PasteButtonChange::None:
        return;
    case PasteButtonChange::Show:
        show();
        return;
    case PasteButtonChange::Hide:
        gtk_widget_hide(popover_);
        return;
    }
}

void PasteButton::show()
{
    GtkWidget* view = GTK_WIDGET(view_);
    // A view not on screen has no place for the button, and nobody to press it.
    if (!gtk_widget_get_mapped(view)) {
        gate_.dismissed();
        return;
    }
    const ViewPoint at = paste_button_point(pointer_in(view), gtk_widget_get_allocated_width(view),
                                            gtk_widget_get_allocated_height(view));
    // Below the point rather than on it, so that a click already on its way
    // there cannot land on the button.
    const GdkRectangle point{at.x, at.y, 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(popover_), &point);
    gtk_widget_show(popover_);
    gtk_widget_grab_focus(button_);
}

gboolean PasteButton::on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data)
{
    auto* self = static_cast<PasteButton*>(data);
    const PasteButtonChange change = self->gate_.key_pressed(key_event_of(event), ClipboardReadGate::Clock::now());
    self->apply(change);
    // Keys while the button shows are its own: none reaches the page, and
    // the button's own key bindings never press it.
    return change != PasteButtonChange::None || widget == self->button_;
}

gboolean PasteButton::on_key_release(GtkWidget*, GdkEventKey* event, gpointer data)
{
    static_cast<PasteButton*>(data)->gate_.key_released(key_event_of(event));
    return FALSE;
}

void PasteButton::on_clicked(GtkButton*, gpointer data)
{
    auto* self = static_cast<PasteButton*>(data);
    // A release of the pointer on the button presses it, and so does an
    // assistive technology's action, which comes with no event; a release
    // another program sent does not.
    GdkEvent* event = gtk_get_current_event();
    const bool user = !event || (event->type == GDK_BUTTON_RELEASE && !event->button.send_event);
    if (event) gdk_event_free(event);
    self->apply(
        self->gate_.clicked(user ? InputSource::User : InputSource::Synthetic, ClipboardReadGate::Clock::now()));
}

void PasteButton::on_unmap(GtkWidget*, gpointer data)
{
    // However the button went, a request cannot wait for a button nobody sees.
    static_cast<PasteButton*>(data)->gate_.dismissed();
}

void PasteButton::on_closed(GtkPopover* popover, gpointer)
{
    // GTK closes the popover on Escape and on a click elsewhere, and fades
    // it out on a frame clock that may not tick until the window draws
    // again; showing it meanwhile hides it at the fade's end. The button
    // goes at once instead.
    gtk_widget_hide(GTK_WIDGET(popover));
}

} // namespace norvak::shell::gtk
