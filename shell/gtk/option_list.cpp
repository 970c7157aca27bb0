#include "option_list.hpp"

#include "index_list_model.hpp"
#include "shell_world.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace norvak::shell::gtk {
namespace {

// The model holds each row's index only; its label and kind stay in the
// list's rows, read for the rows in sight.
constexpr gint kIndex = 0;

// Rows in sight at most; the list scrolls for the rest.
constexpr int kVisibleRows = 12;
constexpr int kMinimumWidth = 160;
// Indent of the options within a group, as the engine's menu shows them.
constexpr const char* kGroupIndent = "    ";

// The popover and the menu it answers; released when the popover is
// destroyed, while a check of a choice may still be on its way.
struct OptionList {
    WebKitWebView* view;
    WebKitOptionMenu* menu;
    std::vector<OptionRow> rows;
    OptionSearch search;
    GtkWidget* popover = nullptr;
    // Set once the menu has been told it is closed, so it is told once.
    bool closed = false;
    // A row was picked and the page is being asked whether it still holds it.
    bool checking = false;
};

// The popover's hold on its list.
using ListHold = std::shared_ptr<OptionList>;

void close_menu(OptionList& list)
{
    if (list.closed) return;
    list.closed = true;
    // The engine answers with the menu's "close", which destroys the popover
    // and frees the list; the popover goes in any case.
    GtkWidget* popover = GTK_WIDGET(g_object_ref(list.popover));
    webkit_option_menu_close(list.menu);
    gtk_widget_destroy(popover);
    g_object_unref(popover);
}

std::size_t index_at(GtkTreeModel* model, GtkTreeIter* row)
{
    gint index = 0;
    gtk_tree_model_get(model, row, kIndex, &index, -1);
    return static_cast<std::size_t>(index);
}

bool path_choosable(const OptionList& list, GtkTreePath* path)
{
    const auto index = static_cast<std::size_t>(gtk_tree_path_get_indices(path)[0]);
    return index < list.rows.size() && choosable(list.rows[index]);
}

gboolean is_choosable(GtkTreeSelection*, GtkTreeModel*, GtkTreePath* path, gboolean, gpointer data)
{
    return path_choosable(*static_cast<const OptionList*>(data), path);
}

// GTK's question is inverted: false for a row that matches.
gboolean search_mismatch(GtkTreeModel* model, gint, const gchar* typed, GtkTreeIter* row, gpointer data)
{
    return !static_cast<OptionList*>(data)->search.matches(index_at(model, row), typed ? typed : "");
}

void show_label(GtkTreeViewColumn*, GtkCellRenderer* text, GtkTreeModel* model, GtkTreeIter* iter, gpointer data)
{
    const OptionRow& row = static_cast<const OptionList*>(data)->rows[index_at(model, iter)];
    const std::string label = row.group_child ? kGroupIndent + row.label : row.label;
    g_object_set(text, "text", label.c_str(), "weight", row.group_label ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL,
                 "sensitive", choosable(row) ? TRUE : FALSE, nullptr);
}

// A picked row and the list it was picked in, while the page is asked.
struct PickedRow {
    std::weak_ptr<OptionList> list;
    guint row;
};

// The option the employee picked is chosen only if the page holds it at the
// same place still; otherwise nothing is chosen, and the list closes either way.
void on_label_now(GObject* view, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<PickedRow> picked(static_cast<PickedRow*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    g_clear_error(&error);
    std::optional<std::string> now;
    if (value && jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        now = text;
        g_free(text);
    }
    if (value) g_object_unref(value);
    const ListHold list = picked->list.lock();
    if (!list || list->closed) return;
    const char* shown = webkit_option_menu_item_get_label(webkit_option_menu_get_item(list->menu, picked->row));
    if (now && same_option_label(shown ? shown : "", *now)) webkit_option_menu_activate_item(list->menu, picked->row);
    close_menu(*list);
}

void on_row_activated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer data)
{
    const ListHold& list = *static_cast<ListHold*>(data);
    if (list->checking || !path_choosable(*list, path)) return;
    list->checking = true;
    const auto row = static_cast<guint>(gtk_tree_path_get_indices(path)[0]);
    const std::string script = option_label_script(row);
    webkit_web_view_evaluate_javascript(list->view, script.c_str(), static_cast<gssize>(script.size()), kShellWorld,
                                        nullptr, nullptr, on_label_now, new PickedRow{list, row});
}

void on_popover_closed(GtkPopover*, gpointer data)
{
    close_menu(*static_cast<OptionList*>(data));
}

// The engine closes the menu when the user is done, and also by itself when
// the element goes away.
void on_menu_close(WebKitOptionMenu*, gpointer data)
{
    auto& list = *static_cast<OptionList*>(data);
    list.closed = true;
    gtk_widget_destroy(list.popover);
}

void on_popover_destroyed(GtkWidget*, gpointer data)
{
    const std::unique_ptr<ListHold> hold(static_cast<ListHold*>(data));
    OptionList& list = **hold;
    list.closed = true;
    g_signal_handlers_disconnect_by_data(list.menu, &list);
    g_object_unref(list.menu);
}

// The chosen option in sight, centred where it can be. GTK lays the list
// out in the frame after it is shown, before an idle task; scrolled sooner,
// the list lands a few rows off.
gboolean scroll_to_cursor(gpointer tree)
{
    GtkTreePath* cursor = nullptr;
    gtk_tree_view_get_cursor(GTK_TREE_VIEW(tree), &cursor, nullptr);
    if (cursor) {
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(tree), cursor, nullptr, TRUE, 0.5, 0);
        gtk_tree_path_free(cursor);
    }
    return G_SOURCE_REMOVE;
}

struct OptionTree {
    GtkWidget* tree;
    int row_height;
};

OptionTree make_tree(GtkTreeModel* model, ListHold& hold)
{
    OptionList& list = *hold;
    GtkWidget* tree = gtk_tree_view_new_with_model(model);
    GtkTreeView* view = GTK_TREE_VIEW(tree);
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    g_object_set(text, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    GtkTreeViewColumn* column = gtk_tree_view_column_new();
    gtk_tree_view_column_pack_start(column, text, TRUE);
    gtk_tree_view_column_set_cell_data_func(column, text, show_label, &list, nullptr);
    // Every row as high as the first, so that only the rows in sight are laid out.
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_expand(column, TRUE);
    gtk_tree_view_append_column(view, column);
    gtk_tree_view_set_fixed_height_mode(view, TRUE);
    gtk_tree_view_set_headers_visible(view, FALSE);
    gtk_tree_view_set_activate_on_single_click(view, TRUE);
    gtk_tree_view_set_enable_search(view, TRUE);
    gtk_tree_view_set_search_column(view, kIndex);
    gtk_tree_view_set_search_equal_func(view, search_mismatch, &list, nullptr);
    gtk_tree_selection_set_select_function(gtk_tree_view_get_selection(view), is_choosable, &list, nullptr);
    g_signal_connect(tree, "row-activated", G_CALLBACK(on_row_activated), &hold);
    int row_height = 0;
    gtk_cell_renderer_get_preferred_height(text, tree, nullptr, &row_height);
    return {tree, row_height};
}

} // namespace

void show_option_list(WebKitWebView* view, WebKitOptionMenu* menu, const GdkRectangle& element,
                      std::vector<OptionRow> rows)
{
    OptionSearch search(rows);
    auto* hold = new ListHold(std::make_shared<OptionList>(
        OptionList{view, WEBKIT_OPTION_MENU(g_object_ref(menu)), std::move(rows), std::move(search)}));
    OptionList* list = hold->get();
    const std::vector<OptionRow>& shown = list->rows;
    GtkTreeModel* model = index_list_model_new(static_cast<gint>(shown.size()));
    const auto [tree, row_height] = make_tree(model, *hold);
    g_object_unref(model);

    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scrolled), tree);
    const int in_sight = std::min<int>(static_cast<int>(shown.size()), kVisibleRows);
    gtk_widget_set_size_request(scrolled, std::max(element.width, kMinimumWidth), in_sight * row_height);

    list->popover = gtk_popover_new(GTK_WIDGET(view));
    gtk_popover_set_pointing_to(GTK_POPOVER(list->popover), &element);
    gtk_popover_set_position(GTK_POPOVER(list->popover), GTK_POS_BOTTOM);
    gtk_container_add(GTK_CONTAINER(list->popover), scrolled);
    g_signal_connect(list->popover, "closed", G_CALLBACK(on_popover_closed), list);
    g_signal_connect(list->popover, "destroy", G_CALLBACK(on_popover_destroyed), hold);
    g_signal_connect(menu, "close", G_CALLBACK(on_menu_close), list);

    const auto selected = std::ranges::find_if(shown, &OptionRow::selected);
    if (selected != shown.end()) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<int>(selected - shown.begin()), -1);
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(tree), path, nullptr, FALSE);
        gtk_tree_path_free(path);
    }
    gtk_widget_show_all(scrolled);
    gtk_popover_popup(GTK_POPOVER(list->popover));
    gtk_widget_grab_focus(tree);
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, scroll_to_cursor, g_object_ref(tree), g_object_unref);
}

} // namespace norvak::shell::gtk
