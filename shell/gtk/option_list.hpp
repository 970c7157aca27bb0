#pragma once

#include "shell/option_choice.hpp"

#include <webkit2/webkit2.h>

#include <vector>

namespace norvak::shell::gtk {

// Shows the dropdown of a page's select element as a scrolled list in a
// popover pointing at the element, which stays quick with any number of
// rows: the list lays out only the rows in sight, and type-ahead search
// compares only the starts of the labels. Picking a row chooses that
// option; closing the popover (Escape, a click elsewhere) leaves the
// element as it was. The rows are the menu's items, in order.
void show_option_list(WebKitWebView* view, WebKitOptionMenu* menu, const GdkRectangle& element,
                      std::vector<OptionRow> rows);

} // namespace norvak::shell::gtk
