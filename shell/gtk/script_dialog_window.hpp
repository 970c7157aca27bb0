#pragma once

#include "shell/script_dialog.hpp"

#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

[[nodiscard]] ScriptDialogKind script_dialog_kind(WebKitScriptDialog* dialog);

// Shows a page's dialog in a GTK dialog of the given form over the view's
// window, its message read-only and scrolled, and answers the page when the
// user does or the dialog goes with the window.
void show_script_dialog_window(WebKitWebView* view, WebKitScriptDialog* dialog, ShellDialogForm form);

} // namespace norvak::shell::gtk
