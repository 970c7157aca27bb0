/* A GTK module that end-to-end tests load into the program through
 * GTK_MODULES. It writes to standard error, one line each, what the window
 * shows that a test cannot read from outside:
 *   spy: loaded URI MIME-TYPE      a load of the web view finished
 *   spy: menu LABEL|LABEL|...      a popup menu opened, its visible items in order
 *   spy: greyed LABEL|LABEL|...    right after it, those of its items that cannot be chosen
 *   spy: popover LABEL X Y W H     a popover showed, with the label of its button and the
 *                                  button's place on the screen
 *   spy: popover-hidden LABEL      a popover went away
 *   spy: page-title TEXT           the web view's page title changed (after the
 *                                  program's own handlers of that change ran)
 *   spy: window-title TEXT         a window's title changed
 *   spy: window-mapped TYPE        a window (not a popup menu's) was mapped
 *   spy: popover-mapped TYPE       a popover was mapped
 *   spy: popup-mapped TYPE         a popup window (the engine's select list, a tooltip) was mapped
 *   spy: print URI                 the engine asked the program to print the view's page
 *   spy: print-done URI            the loop turned after that request
 *   spy: create-refused URI        the program gave no web view for a new window
 *   spy: download-finished URI     a download ended: saved, failed or cancelled
 * The others are written as the signal is emitted, before any handler of
 * the program runs.
 */
#include <webkit2/webkit2.h>

#include <stdio.h>

static void on_title(GObject* object, GParamSpec* property, gpointer data)
{
    (void)property, (void)data;
    const char* title = WEBKIT_IS_WEB_VIEW(object) ? webkit_web_view_get_title(WEBKIT_WEB_VIEW(object))
                                                   : gtk_window_get_title(GTK_WINDOW(object));
    fprintf(stderr, "spy: %s %s\n", WEBKIT_IS_WEB_VIEW(object) ? "page-title" : "window-title", title ? title : "");
}

/* Runs after the program's own "create" handlers, and only when each of
 * them gave no web view. */
static GtkWidget* on_create_refused(WebKitWebView* view, WebKitNavigationAction* action, gpointer data)
{
    (void)action, (void)data;
    const char* uri = webkit_web_view_get_uri(view);
    fprintf(stderr, "spy: create-refused %s\n", uri ? uri : "-");
    return NULL;
}

/* Title changes cannot be hooked (notify takes no hooks): each window and web
 * view is watched from when it first shows up, after the program's own
 * handlers, which therefore run first. */
static void watch_title(GObject* object)
{
    if (g_object_get_data(object, "spy-watched")) return;
    g_object_set_data(object, "spy-watched", object);
    g_signal_connect(object, "notify::title", G_CALLBACK(on_title), NULL);
    if (WEBKIT_IS_WEB_VIEW(object)) g_signal_connect(object, "create", G_CALLBACK(on_create_refused), NULL);
}

static gboolean on_load_changed(GSignalInvocationHint* hint, guint count, const GValue* values, gpointer data)
{
    (void)hint, (void)count, (void)data;
    WebKitWebView* view = WEBKIT_WEB_VIEW(g_value_get_object(&values[0]));
    watch_title(G_OBJECT(view));
    if (g_value_get_enum(&values[1]) != WEBKIT_LOAD_FINISHED) return TRUE;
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

static gboolean on_window_map(GSignalInvocationHint* hint, guint count, const GValue* values, gpointer data)
{
    (void)hint, (void)count, (void)data;
    GObject* widget = g_value_get_object(&values[0]);
    if (GTK_IS_POPOVER(widget)) fprintf(stderr, "spy: popover-mapped %s\n", G_OBJECT_TYPE_NAME(widget));
    if (!GTK_IS_WINDOW(widget)) return TRUE;
    if (gtk_window_get_window_type(GTK_WINDOW(widget)) == GTK_WINDOW_POPUP) {
        fprintf(stderr, "spy: popup-mapped %s\n", G_OBJECT_TYPE_NAME(widget));
        return TRUE;
    }
    watch_title(widget);
    fprintf(stderr, "spy: window-mapped %s\n", G_OBJECT_TYPE_NAME(widget));
    return TRUE;
}

static gboolean print_done(gpointer uri)
{
    fprintf(stderr, "spy: print-done %s\n", (const char*)uri);
    g_free(uri);
    return G_SOURCE_REMOVE;
}

/* The request, and once the loop turns again, that the program has dealt with
 * it: a print dialog the engine runs by default is mapped in between. */
static gboolean on_print(GSignalInvocationHint* hint, guint count, const GValue* values, gpointer data)
{
    (void)hint, (void)count, (void)data;
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(g_value_get_object(&values[0])));
    fprintf(stderr, "spy: print %s\n", uri ? uri : "-");
    g_idle_add(print_done, g_strdup(uri ? uri : "-"));
    return TRUE;
}

static gboolean on_download_finished(GSignalInvocationHint* hint, guint count, const GValue* values, gpointer data)
{
    (void)hint, (void)count, (void)data;
    WebKitURIRequest* request = webkit_download_get_request(WEBKIT_DOWNLOAD(g_value_get_object(&values[0])));
    const char* uri = request ? webkit_uri_request_get_uri(request) : NULL;
    fprintf(stderr, "spy: download-finished %s\n", uri ? uri : "-");
    return TRUE;
}

G_MODULE_EXPORT void gtk_module_init(gint* argc, gchar*** argv)
{
    (void)argc, (void)argv;
    /* A class's signals exist once the class does; these stay for the run. */
    g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);
    g_type_class_ref(GTK_TYPE_MENU);
    g_type_class_ref(WEBKIT_TYPE_DOWNLOAD);
    g_signal_add_emission_hook(g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW), 0, on_load_changed, NULL, NULL);
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_map, NULL, NULL);
    g_signal_add_emission_hook(g_signal_lookup("unmap", GTK_TYPE_WIDGET), 0, on_unmap, NULL, NULL);
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_window_map, NULL, NULL);
    g_signal_add_emission_hook(g_signal_lookup("print", WEBKIT_TYPE_WEB_VIEW), 0, on_print, NULL, NULL);
    g_signal_add_emission_hook(g_signal_lookup("finished", WEBKIT_TYPE_DOWNLOAD), 0, on_download_finished, NULL, NULL);
}
