#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

// Offers every key press to the window's focus widget, the page, before the
// window's accelerators, as AppKit does: a key the page leaves unhandled
// comes back from the engine and only then reaches the accelerators, and
// after them the menu bar's own key (F10) and the window's key bindings.
// A page that cannot answer (its web process ended or hangs) is offered keys
// after the accelerators, so that Quit and Close Window keep working.
// Call once per window; the routing lives as long as the window and keeps
// neither the view nor the menu bar alive.
void route_keys_page_first(GtkWindow* window, WebKitWebView* view, GtkMenuShell* menu_bar);

} // namespace norvak::shell::gtk
