/*
 * Runs the engine's print operation behind its dialog and settles who releases it: this function
 * when nothing is printed, the "finished" handler otherwise.
 */
#include "print.hpp"

namespace norvak::shell::gtk {

void print_page(WebKitWebView* view)
{
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    GtkPageSetup* setup = gtk_page_setup_new();
    gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_POINTS);
    webkit_print_operation_set_page_setup(operation, setup);
    // The operation keeps its own reference to the page setup, so ours can go.
    g_object_unref(setup);

    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // For a view outside any window, GTK returns the topmost ancestor, which is no GtkWindow; the
    // dialog then runs without a parent.
    GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    if (webkit_print_operation_run_dialog(operation, parent) == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        // Printing goes on after the dialog closes; the operation lives until it ends.
        g_signal_connect(operation, "finished",
                         G_CALLBACK(+[](WebKitPrintOperation* done, gpointer) { g_object_unref(done); }), nullptr);
        return;
    }
    g_object_unref(operation);
}

} // namespace norvak::shell::gtk
