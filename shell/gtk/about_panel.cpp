#include "about_panel.hpp"

#include "menu_bar.hpp"

namespace norvak::shell::gtk {

void show_about_panel(GtkApplication* app, const AboutInfo& about)
{
    for (GList* window = gtk_application_get_windows(app); window; window = window->next)
        if (GTK_IS_ABOUT_DIALOG(window->data)) return gtk_window_present(GTK_WINDOW(window->data));
    const auto field = [](const std::string& text) { return text.empty() ? nullptr : text.c_str(); };
    // With no logo of its own the dialog shows the default window icon; with
    // no default icon either it would show a broken image.
    GtkWidget* dialog = gtk_about_dialog_new();
    g_object_set(dialog, "program-name", field(about.name), "version", field(about.version), nullptr);
    // Not modal, so the main window and its page keep their input, and a
    // window of its own, neither transient nor typed as a dialog, which
    // window managers keep above the application's other windows: a question
    // the main window asks must come above it.
    gtk_window_set_type_hint(GTK_WINDOW(dialog), GDK_WINDOW_TYPE_HINT_NORMAL);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    give_application_shortcuts(GTK_WINDOW(dialog), app);
    g_signal_connect(dialog, "response",
                     G_CALLBACK(+[](GtkDialog* self, gint, gpointer) { gtk_widget_destroy(GTK_WIDGET(self)); }),
                     nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
}

} // namespace norvak::shell::gtk
