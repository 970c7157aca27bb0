#pragma once

#include "shell/menu.hpp"

#include <gtk/gtk.h>

namespace norvak::shell::gtk {

// The standard About dialog with the given name and version and the default
// window icon as its logo, a window of its own, not modal; while one is
// open, it is brought forward instead.
void show_about_panel(GtkApplication* app, const AboutInfo& about);

} // namespace norvak::shell::gtk
