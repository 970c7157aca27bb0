#pragma once

#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

// Bounds the texts of a page that the engine hands to GTK widgets: the
// tooltips of its elements (their title attributes) and the options of its
// select elements. GTK lays such a text out whole on the main thread, where
// a tooltip of 20 kB held the window for a second and a select of 30,000
// options for four. Call once per view; it lives as long as the view.
void bound_page_texts(WebKitWebView* view);

} // namespace norvak::shell::gtk
