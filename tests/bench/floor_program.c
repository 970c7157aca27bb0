/* The floor the program is measured against: one GTK window, one WebKitGTK
 * view with the same engine settings (sandbox, persistent store with SQLite
 * cookies, autoplay allowed, the same WebKitSettings) except the renderer
 * and the web process's memory settings, which stay the engine's defaults,
 * one load, and a custom scheme "floor" that answers every request with a
 * constant. Nothing else. A second scheme, "floorread", first reads what
 * every real handler must: the request's headers and body, through the
 * engine's API. Usage: floor_program URL [probe]
 *
 * With "probe" the bare engine is measured as the program is: the main-loop
 * lateness probe of the reliability suite runs, a script message handler
 * "floor" takes every message and drops it, and the program's scheme names
 * "ipc" and "shell" answer like "floor", so that what a huge request or a
 * whole hostile page costs the engine itself shows beside the program's
 * figure. */

#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

#include "loop_probe.h"

static const char kAnswer[] = "{}";

static void count_header(const char* name, const char* value, gpointer count)
{
    (void)name;
    (void)value;
    ++*(int*)count;
}

static void read_request(WebKitURISchemeRequest* request)
{
    int count = 0;
    soup_message_headers_foreach(webkit_uri_scheme_request_get_http_headers(request), count_header, &count);
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (body) {
        static guint8 buffer[64 * 1024];
        gsize read = 0;
        g_input_stream_read_all(body, buffer, sizeof buffer, &read, NULL, NULL);
        g_object_unref(body);
    }
}

static void answer_constant(WebKitURISchemeRequest* request, gpointer reads_request)
{
    if (reads_request) read_request(request);
    GInputStream* stream = g_memory_input_stream_new_from_data(kAnswer, sizeof kAnswer - 1, NULL);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, sizeof kAnswer - 1);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    soup_message_headers_append(headers, "Content-Type", "application/json");
    webkit_uri_scheme_response_set_content_type(response, "application/json");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

typedef struct {
    const char* url;
    gboolean probe;
} FloorOptions;

static void drop_message(WebKitUserContentManager* manager, WebKitJavascriptResult* message, gpointer unused)
{
    (void)manager;
    (void)message;
    (void)unused;
}

static void activate(GtkApplication* app, gpointer floor_options)
{
    const FloorOptions* options = floor_options;
    char* data = g_build_filename(g_get_user_data_dir(), "norvak-floor", NULL);
    char* cache = g_build_filename(g_get_user_cache_dir(), "norvak-floor", NULL);
    char* cookies = g_build_filename(data, "cookies.sqlite", NULL);
    WebKitWebsiteDataManager* manager =
        webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, NULL);
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager), cookies,
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    static const struct {
        const char* name;
        gboolean reads_request;
        gboolean probe_only;
    } schemes[] = {{"floor", FALSE, FALSE}, {"floorread", TRUE, FALSE}, {"ipc", FALSE, TRUE}, {"shell", FALSE, TRUE}};
    for (size_t index = 0; index < G_N_ELEMENTS(schemes); ++index) {
        if (schemes[index].probe_only && !options->probe) continue;
        webkit_web_context_register_uri_scheme(context, schemes[index].name, answer_constant,
                                               GINT_TO_POINTER(schemes[index].reads_request), NULL);
        webkit_security_manager_register_uri_scheme_as_secure(security, schemes[index].name);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, schemes[index].name);
    }
    WebKitWebsitePolicies* policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, NULL);
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-developer-extras", FALSE, "enable-tabs-to-links", TRUE, "media-playback-requires-user-gesture", FALSE,
        "enable-back-forward-navigation-gestures", FALSE, "enable-javascript", TRUE, "enable-webrtc", TRUE,
        "enable-media-stream", TRUE, "javascript-can-open-windows-automatically", FALSE, NULL);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "website-policies",
                                              policies, "settings", settings, NULL));
    GtkWidget* window = gtk_application_window_new(app);
    gtk_window_set_default_size(GTK_WINDOW(window), 480, 900);
    gtk_container_add(GTK_CONTAINER(window), view);
    if (options->probe) {
        WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view));
        g_signal_connect(content, "script-message-received::floor", G_CALLBACK(drop_message), NULL);
        webkit_user_content_manager_register_script_message_handler(content, "floor");
        loop_probe_start();
    }
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), options->url);
    gtk_widget_show_all(window);
    g_object_unref(settings);
    g_object_unref(policies);
    g_object_unref(manager);
    g_free(cookies);
    g_free(cache);
    g_free(data);
}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && strcmp(argv[2], "probe") != 0)) return 2;
    FloorOptions options = {argv[1], argc == 3};
    GtkApplication* app = gtk_application_new(NULL, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(activate), &options);
    char* args[] = {argv[0], NULL};
    int status = g_application_run(G_APPLICATION(app), 1, args);
    g_object_unref(app);
    return status;
}
