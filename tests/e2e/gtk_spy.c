/* A GTK module that end-to-end tests load into the program through
 * GTK_MODULES. It writes to standard error, one line each, what the window
 * shows that a test cannot read from outside:
 *   spy: loaded URI MIME-TYPE      a load of the web view finished
 *   spy: menu LABEL|LABEL|...      a popup menu opened, its visible items in order
 *   spy: greyed LABEL|LABEL|...    right after it, those of its items that cannot be chosen
 *   spy: popover LABEL X Y W H     a popover showed, with the label of its button and the
 *                                  button's place on the screen
 *   spy: popover-hidden LABEL      a popover went away
 */
#include <webkit2/webkit2.h>

#include <stdio.h>

static gboolean on_load_changed(GSignalInvocationHint* hint, guint count, const GValue* values, gpointer data)
{
    (void)hint, (void)count, (void)data;
    if (g_value_get_enum(&values[1]) != WEBKIT_LOAD_FINISHED) return TRUE;
    WebKitWebView* view = WEBKIT_WEB_VIEW(g_value_get_object(&values[0]));
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : NULL;
    const char* uri = webkit_web_view_get_uri(view);
    const char* type = response ? webkit_uri_response_get_mime_type(response) : NULL;
    fprintf(stderr, "spy: loaded %s %s\n", uri ? uri : "-", type ? type : "-");
    return TRUE;
}

/* The text of the first label inside the widget. */
static const char* label_of(GtkWidget* widget)
{
    if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
    if (!GTK_IS_CONTAINER(widget)) return NULL;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    const char* found = NULL;
    for (GList* child = children; child && !found; child = child->next)
        found = label_of(GTK_WIDGET(child->data));
    g_list_free(children);
    return found;
}

/* The first button inside the widget. */
static GtkWidget* button_in(GtkWidget* widget)
{
    if (GTK_IS_BUTTON(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return NULL;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = NULL;
    for (GList* child = children; child && !found; child = child->next)
        found = button_in(GTK_WIDGET(child->data));
    g_list_free(children);
    return found;
}

/* Once GTK has laid the popover out: its button's place in root coordinates. */
static gboolean report_popover(gpointer data)
{
    GtkWidget* popover = GTK_WIDGET(data);
    GtkWidget* button = button_in(popover);
    GtkWidget* toplevel = gtk_widget_get_toplevel(popover);
    int x = 0, y = 0, left = 0, top = 0;
    if (button && gtk_widget_get_mapped(popover) && gtk_widget_get_window(toplevel) &&
        gtk_widget_translate_coordinates(button, toplevel, 0, 0, &x, &y)) {
        gdk_window_get_origin(gtk_widget_get_window(toplevel), &left, &top);
        const char* label = gtk_button_get_label(GTK_BUTTON(button));
        fprintf(stderr, "spy: popover %s %d %d %d %d\n", label ? label : "", left + x, top + y,
                gtk_widget_get_allocated_width(button), gtk_widget_get_allocated_height(button));
    }
    g_object_unref(popover);
    return G_SOURCE_REMOVE;
}

static gboolean on_unmap(GSignalInvocationHint* hint, guint count, const GValue* values, gpointer data)
{
    (void)hint, (void)count, (void)data;
    GObject* widget = g_value_get_object(&values[0]);
    if (!GTK_IS_POPOVER(widget)) return TRUE;
    GtkWidget* button = button_in(GTK_WIDGET(widget));
    const char* label = button ? gtk_button_get_label(GTK_BUTTON(button)) : NULL;
    fprintf(stderr, "spy: popover-hidden %s\n", label ? label : "");
    return TRUE;
}

static gboolean on_map(GSignalInvocationHint* hint, guint count, const GValue* values, gpointer data)
{
    (void)hint, (void)count, (void)data;
    GObject* widget = g_value_get_object(&values[0]);
    if (GTK_IS_POPOVER(widget)) {
        g_timeout_add(200, report_popover, g_object_ref(widget));
        return TRUE;
    }
    /* Submenus, those of the menu bar among them, hang from an item; a popup does not. */
    if (!GTK_IS_MENU(widget) || GTK_IS_MENU_ITEM(gtk_menu_get_attach_widget(GTK_MENU(widget)))) return TRUE;
    GString* line = g_string_new("spy: menu ");
    GString* greyed = g_string_new("spy: greyed ");
    GList* items = gtk_container_get_children(GTK_CONTAINER(widget));
    gboolean first = TRUE, first_greyed = TRUE;
    for (GList* item = items; item; item = item->next) {
        GtkWidget* child = GTK_WIDGET(item->data);
        if (GTK_IS_SEPARATOR_MENU_ITEM(child) || !gtk_widget_get_visible(child)) continue;
        const char* label = label_of(child);
        g_string_append_printf(line, "%s%s", first ? "" : "|", label ? label : "");
        first = FALSE;
        if (!gtk_widget_get_sensitive(child)) {
            g_string_append_printf(greyed, "%s%s", first_greyed ? "" : "|", label ? label : "");
            first_greyed = FALSE;
        }
    }
    g_list_free(items);
    fprintf(stderr, "%s\n%s\n", line->str, greyed->str);
    g_string_free(greyed, TRUE);
    g_string_free(line, TRUE);
    return TRUE;
}

G_MODULE_EXPORT void gtk_module_init(gint* argc, gchar*** argv)
{
    (void)argc, (void)argv;
    /* A class's signals exist once the class does; these stay for the run. */
    g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);
    g_type_class_ref(GTK_TYPE_MENU);
    g_signal_add_emission_hook(g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW), 0, on_load_changed, NULL, NULL);
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_map, NULL, NULL);
    g_signal_add_emission_hook(g_signal_lookup("unmap", GTK_TYPE_WIDGET), 0, on_unmap, NULL, NULL);
}
