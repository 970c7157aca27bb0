/* A GTK module that end-to-end tests load into the program through
 * GTK_MODULES. It writes to standard error, one line each, what the window
 * shows that a test cannot read from outside:
 *   spy: loaded URI MIME-TYPE      a load of the web view finished
 *   spy: menu LABEL|LABEL|...      a popup menu opened, its visible items in order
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

static gboolean on_map(GSignalInvocationHint* hint, guint count, const GValue* values, gpointer data)
{
    (void)hint, (void)count, (void)data;
    GObject* widget = g_value_get_object(&values[0]);
    /* Submenus, those of the menu bar among them, hang from an item; a popup does not. */
    if (!GTK_IS_MENU(widget) || GTK_IS_MENU_ITEM(gtk_menu_get_attach_widget(GTK_MENU(widget)))) return TRUE;
    GString* line = g_string_new("spy: menu ");
    GList* items = gtk_container_get_children(GTK_CONTAINER(widget));
    gboolean first = TRUE;
    for (GList* item = items; item; item = item->next) {
        GtkWidget* child = GTK_WIDGET(item->data);
        if (GTK_IS_SEPARATOR_MENU_ITEM(child) || !gtk_widget_get_visible(child)) continue;
        const char* label = label_of(child);
        g_string_append_printf(line, "%s%s", first ? "" : "|", label ? label : "");
        first = FALSE;
    }
    g_list_free(items);
    fprintf(stderr, "%s\n", line->str);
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
}
