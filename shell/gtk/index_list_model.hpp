#pragma once

#include <gtk/gtk.h>

namespace norvak::shell::gtk {

// A flat tree model of `rows` rows whose one column (an int) is the row's
// own index: made at once whatever the count, where a list store of 100,000
// rows took 70 ms to fill. Views keep what a row shows elsewhere, by index.
// The caller owns the returned reference.
[[nodiscard]] GtkTreeModel* index_list_model_new(gint rows);

} // namespace norvak::shell::gtk
