#pragma once

#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

// Bounds the texts of a page that the engine hands to GTK widgets: the
// tooltips of its elements (their title attributes), the messages of its
// alert, confirm and prompt dialogs and the options of its select elements.
// GTK lays such a text out whole on the main thread, where a tooltip of
// 20 kB held the window for a second, an alert of 2 MB for six and a
// select of 30,000 options for four. Call once per view, after anything else that
// watches the view's script dialogs; it lives as long as the view.
void bound_page_texts(WebKitWebView* view);

} // namespace norvak::shell::gtk
