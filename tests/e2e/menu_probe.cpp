// A window with the application menu bar above a web view showing a text
// field, for driving the menu and its shortcuts with xdotool. It prints one
// line per observation on standard output:
//   page <text>       what the page reports (keydown, value)
//   window <state>    fullscreen / iconified / maximized changes, delete-event
//   about <name> <version> <logo WxH|none>   when the About dialog maps
// Commands arrive as lines on standard input (signals are the engine's own):
// "about" opens the About dialog; "shot" saves a screenshot of the whole
// display to the file named by MENU_PROBE_SHOT and reports the About dialog. With the argument
// "prevent-undo" the page cancels Ctrl+Z and Ctrl+S in keydown itself.

#include "app/config.hpp"
#include "app/window_icon.hpp"
#include "shell/gtk/menu_bar.hpp"
#include "shell/menu.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace norvak;

// PREVENT_UNDO is a slot that activate replaces with true or false before loading. Keys are
// lowercased after the modifiers are added, so Ctrl+Shift+Z is reported as "ctrl+shift+z". The
// "ready" report comes after the listeners are attached and the field is focused, so a test can
// wait for it before typing.
constexpr const char* kPage = R"(<!doctype html>
<html><body>
<input id="field" autofocus style="width: 90%; font-size: 20px">
<script>
const report = (text) => window.webkit.messageHandlers.probe.postMessage(text);
const field = document.getElementById('field');
const preventUndo = PREVENT_UNDO;
document.addEventListener('keydown', (event) => {
    const chord = (event.ctrlKey ? 'ctrl+' : '') + (event.shiftKey ? 'shift+' : '') + (event.altKey ? 'alt+' : '') +
                  event.key.toLowerCase();
    if (preventUndo && event.ctrlKey && (event.key.toLowerCase() === 'z' || event.key.toLowerCase() === 's'))
        event.preventDefault();
    report('keydown ' + chord + (event.defaultPrevented ? ' prevented' : ''));
});
field.addEventListener('input', () => report('value [' + field.value + ']'));
field.focus();
report('ready');
</script>
</body></html>)";

// State that main fills and activate reads through a plain pointer. It lives on main's stack,
// which outlasts the application's run.
struct Probe {
    GtkApplication* app = nullptr;
    GtkWindow* window = nullptr;
    shell::ApplicationMenu menu;
    bool prevent_undo = false;
};

void on_page_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer)
{
    // The converted string belongs to the caller, hence the g_free below.
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    std::printf("page %s\n", text);
    // Standard output is block-buffered when it is a pipe; without the flush a waiting test would
    // not see the line in time. The other reports flush for the same reason.
    std::fflush(stdout);
    g_free(text);
}

// Prints the complete new state, not the difference, so a change of another flag, such as focus,
// can repeat an identical line. Returning FALSE lets other handlers see the event.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer)
{
    const auto state = event->new_window_state;
    std::printf("window fullscreen=%d iconified=%d maximized=%d\n", (state & GDK_WINDOW_STATE_FULLSCREEN) != 0,
                (state & GDK_WINDOW_STATE_ICONIFIED) != 0, (state & GDK_WINDOW_STATE_MAXIMIZED) != 0);
    std::fflush(stdout);
    return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer)
{
    std::printf("window delete-event\n");
    std::fflush(stdout);
    // FALSE lets GTK go on to its default, which destroys the window.
    return FALSE;
}

// Reports the contents of every About dialog on screen.
void report_about_dialogs()
{
    // The caller owns this list but not the windows in it, so only the list is freed.
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* w = toplevels; w; w = w->next) {
        if (!GTK_IS_ABOUT_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        auto* about = GTK_ABOUT_DIALOG(w->data);
        GdkPixbuf* logo = gtk_about_dialog_get_logo(about);
        GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(about));
        // Missing parts show up as numbers: no logo prints 0x0, and the last four fields are 1
        // when present and 0 when absent.
        std::printf("about name=[%s] version=[%s] title=[%s] logo=%dx%d transient=%d comments=%d website=%d "
                    "copyright=%d\n",
                    gtk_about_dialog_get_program_name(about), gtk_about_dialog_get_version(about),
                    gtk_window_get_title(GTK_WINDOW(about)), logo ? gdk_pixbuf_get_width(logo) : 0,
                    logo ? gdk_pixbuf_get_height(logo) : 0, parent != nullptr,
                    gtk_about_dialog_get_comments(about) != nullptr, gtk_about_dialog_get_website(about) != nullptr,
                    gtk_about_dialog_get_copyright(about) != nullptr);
    }
    g_list_free(toplevels);
    std::fflush(stdout);
}

void activate(GtkApplication* app, gpointer data)
{
    auto& probe = *static_cast<Probe*>(data);
    GtkWidget* window = gtk_application_window_new(app);
    probe.window = GTK_WINDOW(window);
    // The menu bar is packed into the box by hand below, so GTK's automatic one is turned off to
    // avoid showing two.
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
    gtk_window_set_title(GTK_WINDOW(window), "menu probe");
    gtk_window_set_default_size(GTK_WINDOW(window), 480, 400);
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), nullptr);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), nullptr);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Connected before the handler is registered, so that no message can arrive without a
    // receiver.
    g_signal_connect(content, "script-message-received::probe", G_CALLBACK(on_page_message), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "probe");
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
    // The view holds its own reference by now, so this one can go.
    g_object_unref(content);

    GtkWidget* bar = shell::gtk::attach_window_menu(app, GTK_APPLICATION_WINDOW(window), WEBKIT_WEB_VIEW(view), probe.menu);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // The bar keeps its natural height and the view takes all remaining space.
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);

    std::string page = kPage;
    // 12 is the length of the slot's name, so renaming the slot means changing this number too.
    page.replace(page.find("PREVENT_UNDO"), 12, probe.prevent_undo ? "true" : "false");
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page.c_str(), "http://127.0.0.1/");
    gtk_widget_show_all(window);
    // Puts keyboard focus in the page, so that typed keys reach its text field.
    gtk_widget_grab_focus(view);
}

void save_screenshot()
{
    const char* path = std::getenv("MENU_PROBE_SHOT");
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    // Without a path or a captured image nothing is written. The "shot" line is printed either
    // way, after the attempt, so it marks the end of the command and not its success.
    if (shot && path) gdk_pixbuf_save(shot, path, "png", nullptr, nullptr);
    if (shot) g_object_unref(shot);
    report_about_dialogs();
    std::printf("shot %s\n", path ? path : "(no MENU_PROBE_SHOT)");
    std::fflush(stdout);
}

gboolean on_command(gint fd, GIOCondition, gpointer app)
{
    char buffer[256];
    // One byte is held back, so at most 255 are read. The commands are matched by their beginning
    // because the line's newline arrives with them.
    const ssize_t length = read(fd, buffer, sizeof buffer - 1);
    // End of input or a read error removes this source; a closed input stays readable and would
    // otherwise keep waking the main loop. The window stays open.
    if (length <= 0) return G_SOURCE_REMOVE;
    const std::string command(buffer, static_cast<std::size_t>(length));
    if (command.starts_with("about")) g_action_group_activate_action(G_ACTION_GROUP(app), "about", nullptr);
    if (command.starts_with("shot")) save_screenshot();
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv)
{
    Probe probe;
    probe.prevent_undo = argc > 1 && std::string(argv[1]) == "prevent-undo";

    gtk_init(nullptr, nullptr);
    g_set_application_name("Norvak");
    const WindowIcon icon = default_window_icon();
    // The pixbuf borrows the pixels instead of copying them, so the icon has to live as long as
    // the pixbuf; as a local of main it lasts through the run. Rows are four bytes per pixel: a
    // 32-pixel width gives a stride of 128.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, int(icon.width),
                                                 int(icon.height), int(icon.width * 4), nullptr, nullptr);
    gtk_window_set_default_icon(pixbuf);
    // GTK keeps its own reference to the default icon.
    g_object_unref(pixbuf);

    auto bundle = build_application_config({});
    if (!bundle) {
        std::fprintf(stderr, "config: %s\n", bundle.error().render().c_str());
        return 2;
    }
    // The application name read here is the one set above, so that call has to come first.
    auto menu = shell::build_default_menu(bundle->package, g_get_application_name());
    if (!menu) return 2;
    // The menu must be in place before it is installed and before activate attaches it to the
    // window.
    probe.menu = std::move(*menu);

    // Non-unique, so every run opens its own window instead of passing the activation to an
    // instance already running.
    probe.app = gtk_application_new("bv.norvak.menuprobe", G_APPLICATION_NON_UNIQUE);
    int exit_code = 0;
    // The callback captures locals of main by reference, which is valid because they outlive the
    // run. Quitting makes g_application_run return, so the exit line below is still printed.
    auto installed = shell::gtk::install_application_menu(probe.app, probe.menu, [&] {
        exit_code = 0;
        g_application_quit(G_APPLICATION(probe.app));
    });
    if (!installed) {
        std::fprintf(stderr, "menu: %s\n", installed.error().render().c_str());
        return 2;
    }
    g_signal_connect(probe.app, "activate", G_CALLBACK(activate), &probe);
    g_unix_fd_add(STDIN_FILENO, G_IO_IN, on_command, probe.app);

    // Only the program name is passed on; GApplication would take "prevent-undo" for a file to
    // open and refuse it.
    char* only_program[] = {argv[0], nullptr};
    const int status = g_application_run(G_APPLICATION(probe.app), 1, only_program);
    g_object_unref(probe.app);
    // A nonzero status from GApplication takes precedence over the menu's exit code.
    std::printf("exit %d\n", status != 0 ? status : exit_code);
    return status != 0 ? status : exit_code;
}
