/* A drag source for the end-to-end tests: one window at a fixed place whose
 * whole area drags the files named on the command line as text/uri-list.
 * It prints what the destination did with the drag, one word a line. */
#include <gtk/gtk.h>
#include <stdio.h>

static gchar** uris;

static void on_data_get(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data, guint info, guint time,
                        gpointer user_data)
{
    (void)widget, (void)context, (void)info, (void)time, (void)user_data;
    gtk_selection_data_set_uris(data, uris);
    puts("data-requested");
    fflush(stdout);
}

static gboolean on_failed(GtkWidget* widget, GdkDragContext* context, GtkDragResult result, gpointer user_data)
{
    (void)widget, (void)context, (void)user_data;
    printf("failed %d\n", (int)result);
    fflush(stdout);
    return TRUE;
}

static void on_end(GtkWidget* widget, GdkDragContext* context, gpointer user_data)
{
    (void)widget, (void)context, (void)user_data;
    puts("end");
    fflush(stdout);
}

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    uris = g_new0(gchar*, argc);
    for (int i = 1; i < argc; ++i)
        uris[i - 1] = g_filename_to_uri(argv[i], NULL, NULL);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "norvak drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
    gtk_window_move(GTK_WINDOW(window), 900, 100);
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    GtkTargetEntry target = {"text/uri-list", 0, 0};
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
    g_signal_connect(area, "drag-data-get", G_CALLBACK(on_data_get), NULL);
    g_signal_connect(area, "drag-failed", G_CALLBACK(on_failed), NULL);
    g_signal_connect(area, "drag-end", G_CALLBACK(on_end), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    puts("ready");
    fflush(stdout);
    gtk_main();
    return 0;
}
