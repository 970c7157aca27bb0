#include "page_tooltips.hpp"

#include "base/utf8.hpp"

#include <string>
#include <string_view>

namespace norvak::shell::gtk {
namespace {

// Some fifteen lines of a tooltip, as GTK wraps them.
constexpr std::size_t kTooltipBytes = 1000;
constexpr std::string_view kCutMark = "…";

GtkLabel* first_label(GtkWidget* widget)
{
    if (GTK_IS_LABEL(widget)) return GTK_LABEL(widget);
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkLabel* found = nullptr;
    for (GList* child = children; child && !found; child = child->next)
        found = first_label(GTK_WIDGET(child->data));
    g_list_free(children);
    return found;
}

// The label of GTK's own tooltip window (CSS name "tooltip"), which holds the
// text last given to a tooltip; GTK offers no way to read it back otherwise.
GtkLabel* tooltip_label()
{
    GList* windows = gtk_window_list_toplevels();
    GtkLabel* found = nullptr;
    for (GList* window = windows; window && !found; window = window->next) {
        GtkWidget* widget = GTK_WIDGET(window->data);
        if (std::string_view(gtk_widget_class_get_css_name(GTK_WIDGET_GET_CLASS(widget))) == "tooltip")
            found = first_label(widget);
    }
    g_list_free(windows);
    return found;
}

gboolean on_query_tooltip(GtkWidget* view, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip, gpointer)
{
    // The engine's own handler gives the tooltip the page's text; it only
    // stores the text, which costs nothing until the tooltip is shown.
    const auto query = GTK_WIDGET_GET_CLASS(view)->query_tooltip;
    if (!query || !query(view, x, y, keyboard, tooltip)) return FALSE;
    GtkLabel* label = tooltip_label();
    if (!label) return TRUE;
    const std::string_view text = gtk_label_get_text(label);
    if (text.size() <= kTooltipBytes) return TRUE;
    const std::string bounded = std::string(utf8_prefix(text, kTooltipBytes)) + std::string(kCutMark);
    gtk_tooltip_set_text(tooltip, bounded.c_str());
    return TRUE;
}

} // namespace

void bound_page_tooltips(WebKitWebView* view)
{
    g_signal_connect(view, "query-tooltip", G_CALLBACK(on_query_tooltip), nullptr);
}

} // namespace norvak::shell::gtk
