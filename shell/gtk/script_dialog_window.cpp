#include "script_dialog_window.hpp"

#include "menu_bar.hpp"

#include <memory>

namespace norvak::shell::gtk {
namespace {

// The message area's size: wide enough to read, as high as the message up
// to this, then scrolled.
constexpr int kMessageWidth = 420;
constexpr int kMessageMaxHeight = 320;
constexpr int kMessageMargin = 8;

// The page waits for this answer; it is given exactly once, when the dialog
// is destroyed, whichever way that happens.
struct PendingAnswer {
    WebKitScriptDialog* script;
    ShellDialogForm form;
    GtkEntry* entry = nullptr;
};

void on_response(GtkDialog* window, gint response, gpointer data)
{
    const auto& pending = *static_cast<PendingAnswer*>(data);
    const bool accepted = response == GTK_RESPONSE_OK;
    if (pending.form.asks_text) {
        if (accepted) webkit_script_dialog_prompt_set_text(pending.script, gtk_entry_get_text(pending.entry));
    } else if (pending.form.can_decline) {
        webkit_script_dialog_confirm_set_confirmed(pending.script, accepted);
    }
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

// The message in a read-only text view, which lays out only the lines in
// sight before the first frame and the rest in idle time, and which a screen
// reader reads whole. The buffer is filled before the view exists, so that
// no accessibility event carries the text as it is inserted.
GtkWidget* message_view(const char* message)
{
    const ShownMessage shown = shown_message(message ? message : "");
    GtkTextBuffer* buffer = gtk_text_buffer_new(nullptr);
    gtk_text_buffer_set_text(buffer, shown.text.data(), static_cast<gint>(shown.text.size()));
    GtkWidget* text = gtk_text_view_new_with_buffer(buffer);
    g_object_unref(buffer);
    gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(text), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(text), kMessageMargin);
    gtk_text_view_set_right_margin(GTK_TEXT_VIEW(text), kMessageMargin);

    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    GtkScrolledWindow* window = GTK_SCROLLED_WINDOW(scrolled);
    gtk_scrolled_window_set_policy(window, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    // A text view that wraps asks for hardly any width of its own.
    gtk_widget_set_size_request(scrolled, kMessageWidth, -1);
    gtk_scrolled_window_set_max_content_height(window, kMessageMaxHeight);
    gtk_scrolled_window_set_propagate_natural_height(window, TRUE);
    gtk_container_add(GTK_CONTAINER(scrolled), text);
    return scrolled;
}

// The dialog's window over the view's, with its answers: every window of a
// page's dialog is made here.
GtkDialog* dialog_window(WebKitWebView* view, ShellDialogForm form)
{
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    GtkDialog* box = GTK_DIALOG(
        gtk_dialog_new_with_buttons(kScriptDialogTitle, parent, GTK_DIALOG_DESTROY_WITH_PARENT, nullptr, nullptr));
    give_application_shortcuts(GTK_WINDOW(box), parent ? gtk_window_get_application(parent) : nullptr);
    if (form.can_decline) gtk_dialog_add_button(box, form.decline_label, GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(box, form.accept_label, GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(box, GTK_RESPONSE_OK);
    return box;
}

} // namespace

ScriptDialogKind script_dialog_kind(WebKitScriptDialog* dialog)
{
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        return ScriptDialogKind::Alert;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        return ScriptDialogKind::Confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        return ScriptDialogKind::Prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        return ScriptDialogKind::BeforeUnload;
    }
    return ScriptDialogKind::BeforeUnload;
}

void show_script_dialog_window(WebKitWebView* view, WebKitScriptDialog* dialog, ShellDialogForm form)
{
    GtkDialog* box = dialog_window(view, form);
    GtkWidget* window = GTK_WIDGET(box);
    GtkBox* content = GTK_BOX(gtk_dialog_get_content_area(box));
    gtk_box_set_spacing(content, kMessageMargin);
    const char* message = form.question ? form.question : webkit_script_dialog_get_message(dialog);
    gtk_box_pack_start(content, message_view(message), TRUE, TRUE, 0);
    auto* pending = new PendingAnswer{webkit_script_dialog_ref(dialog), form};
    if (form.asks_text) {
        pending->entry = GTK_ENTRY(gtk_entry_new());
        if (const char* text = webkit_script_dialog_prompt_get_default_text(dialog))
            gtk_entry_set_text(pending->entry, text);
        gtk_entry_set_activates_default(pending->entry, TRUE);
        gtk_box_pack_end(content, GTK_WIDGET(pending->entry), FALSE, FALSE, 0);
    }
    g_signal_connect(window, "response", G_CALLBACK(on_response), pending);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), pending);
    gtk_widget_show_all(window);
    // Above the shell's other windows, with the focus: the page waits on it.
    gtk_window_present(GTK_WINDOW(window));
    // Return answers OK at once; the message is there to read, not to type in.
    gtk_widget_grab_focus(pending->entry ? GTK_WIDGET(pending->entry)
                                         : gtk_dialog_get_widget_for_response(box, GTK_RESPONSE_OK));
}

} // namespace norvak::shell::gtk
