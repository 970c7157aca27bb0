#include "page_texts.hpp"

#include "option_list.hpp"
#include "shell/page_text_bounds.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvak::shell::gtk {
namespace {

// GTK and the engine may give no text where there is none.
std::string_view text_of(const char* text)
{
    return text ? text : "";
}

void bound_label(GtkWidget* widget, gpointer)
{
    if (GTK_IS_LABEL(widget)) {
        if (const auto cut = cut_page_text(text_of(gtk_label_get_text(GTK_LABEL(widget)))))
            gtk_label_set_text(GTK_LABEL(widget), cut->c_str());
    } else if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), bound_label, nullptr);
    }
}

// GTK's own tooltip windows (CSS name "tooltip"), whose label holds the text
// last given to a tooltip; GTK offers no other way to read it back.
void bound_tooltip_labels()
{
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window; window = window->next) {
        GtkWidget* widget = GTK_WIDGET(window->data);
        if (text_of(gtk_widget_class_get_css_name(GTK_WIDGET_GET_CLASS(widget))) == "tooltip")
            bound_label(widget, nullptr);
    }
    g_list_free(windows);
}

// The engine's own handler only stores the page's text in the tooltip; it
// costs nothing until GTK lays it out, so it is cut short before.
gboolean on_query_tooltip(GtkWidget* view, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip, gpointer)
{
    const auto query = GTK_WIDGET_GET_CLASS(view)->query_tooltip;
    if (!query || !query(view, x, y, keyboard, tooltip)) return FALSE;
    bound_tooltip_labels();
    return TRUE;
}

std::string_view item_label(WebKitOptionMenu* menu, guint index)
{
    return text_of(webkit_option_menu_item_get_label(webkit_option_menu_get_item(menu, index)));
}

// A menu handed to the shell's list, until the list is made.
struct PendingMenu {
    WebKitWebView* view;
    WebKitOptionMenu* menu;
    GdkRectangle element;
    // The engine closed the menu before the list was made.
    bool closed = false;
};

void on_pending_menu_closed(WebKitOptionMenu*, gpointer pending)
{
    static_cast<PendingMenu*>(pending)->closed = true;
}

gboolean open_shell_list(gpointer data)
{
    const std::unique_ptr<PendingMenu> pending(static_cast<PendingMenu*>(data));
    WebKitOptionMenu* menu = pending->menu;
    g_signal_handlers_disconnect_by_data(menu, pending.get());
    if (!pending->closed) {
        const guint count = webkit_option_menu_get_n_items(menu);
        std::vector<OptionRow> rows;
        rows.reserve(count);
        for (guint index = 0; index < count; ++index) {
            WebKitOptionMenuItem* item = webkit_option_menu_get_item(menu, index);
            rows.push_back({bounded_page_text(item_label(menu, index)),
                            webkit_option_menu_item_is_group_label(item) != FALSE,
                            webkit_option_menu_item_is_group_child(item) != FALSE,
                            webkit_option_menu_item_is_enabled(item) != FALSE,
                            webkit_option_menu_item_is_selected(item) != FALSE});
        }
        show_option_list(pending->view, menu, pending->element, std::move(rows));
    }
    g_object_unref(menu);
    g_object_unref(pending->view);
    return G_SOURCE_REMOVE;
}

gboolean on_show_option_menu(WebKitWebView* view, WebKitOptionMenu* menu, GdkEvent*, GdkRectangle* element, gpointer)
{
    const auto label_bytes = [menu](std::size_t index) { return item_label(menu, static_cast<guint>(index)).size(); };
    if (option_list_form(webkit_option_menu_get_n_items(menu), label_bytes) == OptionListForm::Engine) return FALSE;
    // The engine has just spent a while on the menu's items (30,000 options
    // of a kilobyte: some 75 ms), so the list is made in a turn of its own.
    auto* pending =
        new PendingMenu{WEBKIT_WEB_VIEW(g_object_ref(view)), WEBKIT_OPTION_MENU(g_object_ref(menu)), *element};
    g_signal_connect(menu, "close", G_CALLBACK(on_pending_menu_closed), pending);
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, open_shell_list, pending, nullptr);
    return TRUE;
}

} // namespace

void bound_page_texts(WebKitWebView* view)
{
    g_signal_connect(view, "query-tooltip", G_CALLBACK(on_query_tooltip), nullptr);
    g_signal_connect(view, "show-option-menu", G_CALLBACK(on_show_option_menu), nullptr);
}

} // namespace norvak::shell::gtk
