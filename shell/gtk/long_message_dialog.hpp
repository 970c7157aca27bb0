#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace norvak::shell::gtk {

// Shows a page's alert, confirm or prompt, whose own message is too long to
// lay out, with the given shorter message in a GTK dialog over the view's
// window, and answers the page when the user does or the dialog goes with
// the window. Before-unload dialogs carry the engine's own text and are
// never shown here: false for them.
[[nodiscard]] bool show_long_message_dialog(WebKitWebView* view, WebKitScriptDialog* dialog,
                                            const std::string& message);

} // namespace norvak::shell::gtk
