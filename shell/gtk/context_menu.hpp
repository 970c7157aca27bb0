#pragma once

#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

// Shapes the engine's context menu by the shell's choice for each entry:
// entries whose action the shell refuses (new windows, downloads, the
// inspector) are left out, and Open Link loads the link in this window.
// The rest of the menu is the engine's own. Call once per view; it lives as
// long as the view.
void shape_context_menu(WebKitWebView* view);

} // namespace norvak::shell::gtk
