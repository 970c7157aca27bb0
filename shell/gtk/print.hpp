#pragma once

#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

// The page bridge's print command: the system print dialog for the view's
// page, all four margins 0, modal on the view's window. Main thread only.
void print_page(WebKitWebView* view);

} // namespace norvak::shell::gtk
