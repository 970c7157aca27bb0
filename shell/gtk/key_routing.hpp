#pragma once

#include <gtk/gtk.h>

namespace norvak::shell::gtk {

// Offers every key press to the window's focus widget, the page, before the
// window's accelerators, as AppKit does: a key the page leaves unhandled
// comes back from the engine and only then reaches the accelerators, and
// after them the menu bar's own key (F10) and the window's key bindings.
// Call once per window; the routing lives as long as the window and does not
// keep the menu bar alive.
void route_keys_page_first(GtkWindow* window, GtkMenuShell* menu_bar);

} // namespace norvak::shell::gtk
