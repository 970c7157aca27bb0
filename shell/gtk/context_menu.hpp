#pragma once

#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

// Leaves out of the engine's context menu every entry whose action the shell
// refuses: opening new windows, downloading and the inspector. The rest of
// the menu is the engine's own. Call once per view; it lives as long as the view.
void trim_context_menu(WebKitWebView* view);

} // namespace norvak::shell::gtk
