#pragma once

#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

// Keeps the back and forward side buttons (X11 buttons 8 and 9) from the
// engine, which would hand them to the page as primary-button presses, and
// gives the page the shell's own "mousedown" / "mouseup" for them, followed
// by a history move after an uncancelled release. Call once per view; the
// interception lives as long as the view.
void take_side_buttons(WebKitWebView* view);

} // namespace norvak::shell::gtk
