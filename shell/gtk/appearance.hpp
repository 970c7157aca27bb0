#pragma once

#include "shell/platform.hpp"

namespace norvak::shell::gtk {

// GTK 3 does not follow the desktop's colour-scheme preference by itself:
// read it from the settings portal, now and on every change, and mirror it
// into gtk-application-prefer-dark-theme, which the engine follows too.
void follow_desktop_color_scheme();

// The appearance GTK currently applies.
[[nodiscard]] Appearance current_appearance();

} // namespace norvak::shell::gtk
