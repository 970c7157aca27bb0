#pragma once

#include "base/error.hpp"
#include "shell/menu.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace norvak::shell::gtk {

// Once per process, on the main thread before the loop runs: the application
// actions (quit, about) and the accelerators of every installed item.
// `on_quit` runs when Quit is chosen, and decides how the run ends.
[[nodiscard]] Result<void> install_application_menu(GtkApplication* app, const ApplicationMenu& menu,
                                                    std::function<void()> on_quit);

// Per window: the window actions (close, minimize, zoom, full screen, hide,
// editing) bound to this window and web view, page-first key routing, and a
// new menu bar widget (floating) for the caller to pack above the web view,
// hidden while the window is in full screen. Items with no Linux
// counterpart are left out of the bar, and so are submenus left empty.
[[nodiscard]] GtkWidget* attach_window_menu(GtkApplicationWindow* window, WebKitWebView* view,
                                            const ApplicationMenu& menu);

// The standard About dialog with the given name and version and the default
// window icon as its logo, above `parent` (which may be null) but not modal;
// while one is open, it is brought forward instead.
void show_about_panel(GtkApplication* app, GtkWindow* parent, const AboutInfo& about);

} // namespace norvak::shell::gtk
