/*
 * Puts a page's script dialog into a GTK message dialog and carries the user's answer back to the
 * engine. The show function hands one heap-allocated record to both signal handlers: the response
 * handler writes the answer into the script dialog and destroys the window, and the destroy
 * handler closes the script dialog and frees the record. Destruction without a response takes only
 * the second step.
 */
#include "long_message_dialog.hpp"

#include "menu_bar.hpp"

#include <memory>

namespace norvak::shell::gtk {
namespace {

// The page waits for this answer; it is given exactly once, when the dialog
// is destroyed, whichever way that happens.
struct PendingAnswer {
    WebKitScriptDialog* script;
    // Set for a prompt only; the widget belongs to the dialog window.
    GtkEntry* entry = nullptr;
};

void on_response(GtkDialog* window, gint response, gpointer data)
{
    auto& pending = *static_cast<PendingAnswer*>(data);
    // Closing the window by its frame also arrives here, with a response other than OK, and so
    // counts as declined.
    const bool accepted = response == GTK_RESPONSE_OK;
    switch (webkit_script_dialog_get_dialog_type(pending.script)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(pending.script, accepted);
        break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        if (accepted) webkit_script_dialog_prompt_set_text(pending.script, gtk_entry_get_text(pending.entry));
        break;
    }
    // Must stay last: this runs on_destroy, which frees `pending`.
    gtk_widget_destroy(GTK_WIDGET(window));
}

// Unanswered, a confirm is declined and a prompt gives null, as when the
// engine's own dialog is dismissed.
void on_destroy(GtkWidget*, gpointer data)
{
    const std::unique_ptr<PendingAnswer> pending(static_cast<PendingAnswer*>(data));
    webkit_script_dialog_close(pending->script);
    webkit_script_dialog_unref(pending->script);
}

} // namespace

bool show_long_message_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, const std::string& message)
{
    GtkButtonsType buttons = GTK_BUTTONS_OK_CANCEL;
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        buttons = GTK_BUTTONS_OK;
        break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        return false;
    }
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    // The message is an argument to "%s", so a percent sign in it is not read as a format.
    GtkWidget* window = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_OTHER, buttons, "%s",
                                               message.c_str());
    give_application_shortcuts(GTK_WINDOW(window), parent ? gtk_window_get_application(parent) : nullptr);
    // The extra reference keeps the script dialog open after this function returns; on_destroy
    // gives it back.
    auto* pending = new PendingAnswer{webkit_script_dialog_ref(dialog)};
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        pending->entry = GTK_ENTRY(gtk_entry_new());
        if (const char* text = webkit_script_dialog_prompt_get_default_text(dialog))
            gtk_entry_set_text(pending->entry, text);
        // Enter in the entry activates the window's default, which is set to OK below.
        gtk_entry_set_activates_default(pending->entry, TRUE);
        gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(window))),
                         GTK_WIDGET(pending->entry), FALSE, FALSE, 0);
    }
    // A URI that does not parse or has no host, such as about:blank, leaves the title unset.
    if (const char* uri = webkit_web_view_get_uri(view)) {
        if (GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr)) {
            if (const char* host = g_uri_get_host(parsed)) gtk_window_set_title(GTK_WINDOW(window), host);
            g_uri_unref(parsed);
        }
    }
    gtk_dialog_set_default_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
    g_signal_connect(window, "response", G_CALLBACK(on_response), pending);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), pending);
    gtk_widget_show_all(window);
    return true;
}

} // namespace norvak::shell::gtk
