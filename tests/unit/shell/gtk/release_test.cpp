// A closed window, web view, About panel, page dialog and select list give
// back every object the shell made for them (the window's tree includes its
// popovers: the Paste button's): each is watched with a weak reference, and all must
// be finalised soon after they are closed, as the engine's own API tests
// check for theirs. Needs a display; skipped without one.
#include "../default_menu.hpp"
#include "shell/gtk/gtk_platform.hpp"
#include "shell/gtk/gtk_web_view.hpp"
#include "shell/gtk/gtk_window.hpp"
#include "shell/script_dialog.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace norvak::shell::gtk {
namespace {

// The objects still alive, by the name the test gave each.
class Watched {
public:
    Watched() = default;
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;
    // What outlives the test is no longer watched, so a leak is reported,
    // not followed by a call into a watcher that has gone.
    ~Watched()
    {
        for (const auto& [object, name] : names_)
            g_object_weak_unref(object, &Watched::finalised, this);
    }
    void watch(GObject* object, const std::string& name)
    {
        if (!object || names_.contains(object)) return;
        names_[object] = name;
        g_object_weak_ref(object, &Watched::finalised, this);
    }
    // Every widget of a tree: the window's box, its menu bar and the view,
    // but not the engine's own widgets inside the view (its key binding
    // translator's text view is the engine's to release).
    void watch_tree(GtkWidget* widget)
    {
        watch(G_OBJECT(widget), G_OBJECT_TYPE_NAME(widget));
        if (GTK_IS_CONTAINER(widget) && !WEBKIT_IS_WEB_VIEW(widget))
            gtk_container_forall(
                GTK_CONTAINER(widget),
                [](GtkWidget* child, gpointer self) { static_cast<Watched*>(self)->watch_tree(child); }, this);
    }
    [[nodiscard]] const std::map<GObject*, std::string>& alive() const { return names_; }

private:
    static void finalised(gpointer self, GObject* gone) { static_cast<Watched*>(self)->names_.erase(gone); }
    std::map<GObject*, std::string> names_;
};

TEST(GtkRelease, AClosedWindowWebViewAboutPanelPageDialogAndSelectListFinaliseEveryObjectOfTheirs)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("norvak-release-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);

    auto platform = create_gtk_platform({"bv.norvak.test.release", "Release test", {}});
    const ApplicationMenu menu = menu_fixture::build("Release test");
    std::unique_ptr<NativeWindow> window;
    std::unique_ptr<NativeWebView> view;
    Watched watched;
    Watched about;
    std::string about_left;
    Watched page_dialog;
    std::string page_dialog_left;
    bool page_dialog_shown = false;
    Watched option_list;
    std::string option_list_left;
    bool option_list_shown = false;
    std::size_t watched_count = 0;
    // The window's popovers, the Paste button's among them.
    std::size_t popovers = 0;
    bool loaded = false;
    bool about_shown = false;
    auto deadline = std::chrono::steady_clock::now();

    // Polls, bounded, until everything in `objects` is finalised, then goes on.
    std::function<void(Watched&, std::function<void()>)> when_released = [&](Watched& objects,
                                                                             std::function<void()> then) {
        if (objects.alive().empty() || std::chrono::steady_clock::now() > deadline) return then();
        platform->post_to_main_after(std::chrono::milliseconds(20), [&, then = std::move(then)]() mutable {
            when_released(objects, std::move(then));
        });
    };
    // Once `objects` are finalised or the bound passes: names in `left`
    // what is still alive, then goes on.
    auto release_then = [&](Watched& objects, std::string& left, std::function<void()> next) {
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        when_released(objects, [&objects, &left, next = std::move(next)] {
            for (const auto& [object, name] : objects.alive())
                left += name + " ";
            next();
        });
    };
    auto close_both = [&] {
        view.reset();
        window.reset();
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        when_released(watched, [&] { platform->quit(0); });
    };
    // The shell's list for a select of more options than the engine's menu
    // takes, opened by a click on the element and closed as Escape would.
    std::function<void()> click_until_listed = [&] {
        GtkWidget* webkit_view = static_cast<GtkNativeWebView*>(view.get())->widget();
        GtkPopover* shown = nullptr;
        gtk_container_forall(
            GTK_CONTAINER(static_cast<GtkNativeWindow*>(window.get())->window()),
            [](GtkWidget* child, gpointer found) {
                if (GTK_IS_POPOVER(child) && gtk_widget_get_visible(child) &&
                    GTK_IS_SCROLLED_WINDOW(gtk_bin_get_child(GTK_BIN(child))))
                    *static_cast<GtkPopover**>(found) = GTK_POPOVER(child);
            },
            &shown);
        if (shown) {
            option_list_shown = true;
            option_list.watch_tree(GTK_WIDGET(shown));
            gtk_popover_popdown(shown);
        } else if (std::chrono::steady_clock::now() < deadline) {
            // Until the page has laid the element out, a click finds nothing.
            for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
                GdkEvent* click = gdk_event_new(type);
                click->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(webkit_view)));
                click->button.x = 20;
                click->button.y = 20;
                click->button.button = 1;
                click->button.time = GDK_CURRENT_TIME;
                gdk_event_set_device(click,
                                     gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
                gtk_main_do_event(click);
                gdk_event_free(click);
            }
            platform->post_to_main_after(std::chrono::milliseconds(200), click_until_listed);
            return;
        }
        release_then(option_list, option_list_left, [&] { close_both(); });
    };
    auto open_and_close_option_list = [&] {
        view->evaluate_script("document.body.innerHTML = '<select style=\"position:fixed;left:0;top:0;width:200px;"
                              "height:40px\">' + '<option>x</option>'.repeat(1001) + '</select>';");
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        click_until_listed();
    };
    // The shell's window for a page's prompt, answered as the user would.
    std::function<void()> find_page_dialog = [&] {
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* shown = toplevels; shown; shown = shown->next)
            if (const char* title = gtk_window_get_title(GTK_WINDOW(shown->data));
                GTK_IS_DIALOG(shown->data) && gtk_widget_get_visible(GTK_WIDGET(shown->data)) && title &&
                std::string_view(title) == kScriptDialogTitle) {
                page_dialog_shown = true;
                page_dialog.watch_tree(GTK_WIDGET(shown->data));
                gtk_dialog_response(GTK_DIALOG(shown->data), GTK_RESPONSE_OK);
                break;
            }
        g_list_free(toplevels);
        if (!page_dialog_shown && std::chrono::steady_clock::now() < deadline) {
            platform->post_to_main_after(std::chrono::milliseconds(20), find_page_dialog);
            return;
        }
        release_then(page_dialog, page_dialog_left, [&] { open_and_close_option_list(); });
    };
    auto open_and_close_page_dialog = [&] {
        view->evaluate_script("prompt('release', 'text')");
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        find_page_dialog();
    };
    // The About panel the menu opens, shown and closed as the user would,
    // while its parent window stays: the panel goes with its parent anyway.
    auto open_and_close_about = [&] {
        GApplication* app = g_application_get_default();
        g_action_group_activate_action(G_ACTION_GROUP(app), "about", nullptr);
        for (GList* shown = gtk_application_get_windows(GTK_APPLICATION(app)); shown; shown = shown->next)
            if (GTK_IS_ABOUT_DIALOG(shown->data)) {
                about_shown = true;
                about.watch_tree(GTK_WIDGET(shown->data));
                gtk_dialog_response(GTK_DIALOG(shown->data), GTK_RESPONSE_DELETE_EVENT);
                break;
            }
        release_then(about, about_left, [&] { open_and_close_page_dialog(); });
    };

    ApplicationCallbacks callbacks;
    callbacks.launch_finished = [&] {
        NativeWindowOptions window_options;
        window_options.title = "Release test";
        window_options.width = 400;
        window_options.height = 300;
        auto made = platform->create_window(window_options, [](const WindowNotice&) {});
        ASSERT_TRUE(made) << made.error().render();
        window = std::move(*made);
        WebViewOptions options;
        options.label = "main";
        options.start_url = "about:blank";
        options.attached.user_scripts = {"window.releaseTest = 1;"};
        options.attached.isolated_scripts = {"void 0;"};
        options.attached.schemes.push_back({"releasetest", [](SchemeCall) {}});
        options.attached.on_message = [](PageMessage) {};
        options.on_leave_notice = [](const LeaveNotice&) {};
        auto web_view = platform->create_web_view(*window, std::move(options), [&](const WebViewNotice& notice) {
            if (loaded || !std::holds_alternative<webview_notice::PageLoadFinished>(notice)) return;
            loaded = true;
            // After the notice returns: the view is not destroyed from its own signal.
            platform->post_to_main(open_and_close_about);
        });
        ASSERT_TRUE(web_view) << web_view.error().render();
        view = std::move(*web_view);
        window->show(NativeWindow::Focus::Yes);

        auto* native_window = static_cast<GtkNativeWindow*>(window.get());
        auto* webkit_view = WEBKIT_WEB_VIEW(static_cast<GtkNativeWebView*>(view.get())->widget());
        watched.watch_tree(GTK_WIDGET(native_window->window()));
        // The window menu's actions, which hold what they act on.
        gchar** actions = g_action_group_list_actions(G_ACTION_GROUP(native_window->window()));
        for (gchar** action = actions; action && *action; ++action)
            watched.watch(G_OBJECT(g_action_map_lookup_action(G_ACTION_MAP(native_window->window()), *action)),
                          std::string("action ") + *action);
        g_strfreev(actions);
        for (const auto& [object, name] : watched.alive())
            popovers += GTK_IS_POPOVER(object) ? 1 : 0;
        WebKitWebContext* context = webkit_web_view_get_context(webkit_view);
        watched.watch(G_OBJECT(context), "WebKitWebContext");
        watched.watch(G_OBJECT(webkit_web_context_get_website_data_manager(context)), "WebKitWebsiteDataManager");
        watched.watch(G_OBJECT(webkit_web_view_get_user_content_manager(webkit_view)), "WebKitUserContentManager");
        watched.watch(G_OBJECT(webkit_web_view_get_settings(webkit_view)), "WebKitSettings");
        watched.watch(G_OBJECT(webkit_web_view_get_website_policies(webkit_view)), "WebKitWebsitePolicies");
        watched_count = watched.alive().size();
    };
    ASSERT_TRUE(platform->create_event_loop(std::move(callbacks)));
    ASSERT_TRUE(platform->install_menu(menu));
    // Without a page that loads, the loop would never end: a bound of its own.
    platform->post_to_main_after(std::chrono::seconds(30), [&] { platform->quit(1); });
    EXPECT_EQ(platform->run(), 0) << "no load finished within 30 s";

    EXPECT_TRUE(loaded);
    EXPECT_TRUE(about_shown);
    EXPECT_EQ(about_left, "") << "still alive once the About panel was closed";
    EXPECT_TRUE(page_dialog_shown);
    EXPECT_EQ(page_dialog_left, "") << "still alive once the page dialog was answered";
    EXPECT_TRUE(option_list_shown);
    EXPECT_EQ(option_list_left, "") << "still alive once the select list was closed";
    // The window, its box, the menu bar, the web view, the engine objects and
    // the window menu's actions (close, minimize, zoom, full screen, editing).
    EXPECT_GE(watched_count, 18u);
    EXPECT_GE(popovers, 1u);
    std::string left;
    for (const auto& [object, name] : watched.alive())
        left += name + " ";
    EXPECT_TRUE(watched.alive().empty()) << "still alive: " << left;
    platform->stop_workers();
    std::filesystem::remove_all(home);
}

} // namespace
} // namespace norvak::shell::gtk
