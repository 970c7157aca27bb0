#pragma once

#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

// Bounds the tooltips a page gives its elements (their title attributes):
// GTK lays a tooltip's whole text out on the main thread, where a page's
// title of 20 kB held the window for a second and one of 2 MB for six.
// Call once per view; it lives as long as the view.
void bound_page_tooltips(WebKitWebView* view);

} // namespace norvak::shell::gtk
