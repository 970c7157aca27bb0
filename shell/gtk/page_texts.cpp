#include "page_texts.hpp"

#include "base/utf8.hpp"
#include "long_message_dialog.hpp"

#include <string>
#include <string_view>

namespace norvak::shell::gtk {
namespace {

// Some fifteen lines of a tooltip or dialog, as GTK wraps them; a longer
// text is cut there and marked.
constexpr std::size_t kTextBytes = 1000;
constexpr std::string_view kCutMark = "…";

std::string bounded(std::string_view text)
{
    return std::string(utf8_prefix(text, kTextBytes)) + std::string(kCutMark);
}

void bound_label(GtkWidget* widget, gpointer)
{
    if (GTK_IS_LABEL(widget)) {
        const std::string_view text = gtk_label_get_text(GTK_LABEL(widget));
        if (text.size() > kTextBytes) gtk_label_set_text(GTK_LABEL(widget), bounded(text).c_str());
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
        if (std::string_view(gtk_widget_class_get_css_name(GTK_WIDGET_GET_CLASS(widget))) == "tooltip")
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

// The engine's own dialog lays its whole message out as it is made, so a
// long one goes to a dialog of the shell's with the message cut short.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer)
{
    const std::string_view message = webkit_script_dialog_get_message(dialog);
    if (message.size() <= kTextBytes) return FALSE;
    return show_long_message_dialog(view, dialog, bounded(message));
}

} // namespace

void bound_page_texts(WebKitWebView* view)
{
    g_signal_connect(view, "query-tooltip", G_CALLBACK(on_query_tooltip), nullptr);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

} // namespace norvak::shell::gtk
