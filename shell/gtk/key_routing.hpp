#pragma once

#include "shell/platform.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace norvak::shell::gtk {

// Offers every key press to the window's focus widget, the page, before the
// window's accelerators, as AppKit does: a press the page leaves unhandled
// comes back from the engine and only then reaches the accelerators, and
// after them the menu bar's own key (F10) and the window's key bindings. A
// press the page has not answered within the bound reaches the accelerators
// then, except those of `page_actions` (detailed names, "win.copy"), and its
// late return runs nothing; see PageFirstKeys. A page that cannot answer
// (its web process ended or hangs) is offered presses after the
// accelerators, so that Quit and Close Window keep working.
// Call once per window; the routing lives as long as the window and keeps
// neither the view nor the menu bar alive.
void route_keys_page_first(Platform& platform, GtkWindow* window, WebKitWebView* view, GtkMenuShell* menu_bar,
                           std::vector<std::string> page_actions);

} // namespace norvak::shell::gtk
