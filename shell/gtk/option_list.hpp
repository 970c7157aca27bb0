#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace norvak::shell::gtk {

// One entry of a select element's dropdown, as the engine describes it.
struct OptionRow {
    std::string label;
    bool group_label = false;
    bool group_child = false;
    bool enabled = true;
    bool selected = false;
};

// Shows the dropdown of a page's select element as a scrolled list in a
// popover pointing at the element, which stays quick with any number of
// rows: the list lays out only the rows in sight. Picking a row chooses
// that option; closing the popover (Escape, a click elsewhere) leaves the
// element as it was. The rows are the menu's items, in order.
void show_option_list(WebKitWebView* view, WebKitOptionMenu* menu, const GdkRectangle& element,
                      const std::vector<OptionRow>& rows);

} // namespace norvak::shell::gtk
