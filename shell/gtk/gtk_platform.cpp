#include "gtk_platform.hpp"

#include "appearance.hpp"
#include "base_folders.hpp"
#include "graphics_probe.hpp"
#include "gtk_web_view.hpp"
#include "gtk_window.hpp"
#include "main_thread.hpp"
#include "shell/gtk/menu_bar.hpp"
#include "shell/menu.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <climits>
#include <mutex>
#include <signal.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace norvak::shell::gtk {
namespace {

GdkPixbuf* icon_pixbuf(const WindowIcon& icon)
{
    if (icon.rgba.size() != std::size_t{icon.width} * icon.height * 4 || icon.width == 0) return nullptr;
    // The pixels stay in the program's constant data; the pixbuf only points at them.
    return gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                    static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr);
}

// Painting on the CPU through each web view's settings still leaves the
// engine and GTK setting up software GL in this process (Mesa's LLVM, some
// 25 MiB and 150 ms); only their own variables, read before the first use,
// prevent each set-up.
constexpr std::pair<const char*, const char*> kCpuDrawingVariables[] = {
    // The first web context's GL compositing.
    {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
    // The check, on the first load, whether DMA-BUF rendering works.
    {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
    // The search for a render device to name to the web process; a path that
    // names no device skips it, and the web process opens none (an empty
    // value does not skip it).
    {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/none"},
    // GTK's GLX probe when it opens an X11 display.
    {"GDK_GL", "disable"},
};

// What other desktops do on their own when a running application is started
// again: its windows come forward, unminimised, the one last active on top
// with the focus. GtkApplication has taken the startup notification id that
// the second start passed along (X11), so the focus request carries the time
// of that start, and a window manager that guards against focus stealing
// grants it.
void present_windows(GtkApplication* app)
{
    // Most recently active first: presented last, it ends on top.
    GList* windows = g_list_copy(gtk_application_get_windows(app));
    for (GList* window = g_list_last(windows); window; window = window->prev)
        // A minimised window counts as shown; one the shell keeps hidden stays so.
        if (gtk_widget_get_visible(GTK_WIDGET(window->data))) gtk_window_present(GTK_WINDOW(window->data));
    g_list_free(windows);
}

class GtkPlatform final : public Platform {
public:
    explicit GtkPlatform(const PlatformIdentity& identity)
        : identity_(identity), main_thread_(std::this_thread::get_id())
    {
        // The engine names its data folders after the program name, so it must
        // be the application id whatever the binary is called.
        g_set_prgname(identity.application_id.c_str());
        g_set_application_name(identity.application_name.c_str());
        const std::string base = identity.application_id;
        if (!base_folders_.data_home_replaced())
            engine_.data_directory = std::string(g_get_user_data_dir()) + "/" + base;
        engine_.cache_directory = std::string(g_get_user_cache_dir()) + "/" + base;
        workers_ = g_thread_pool_new_full(
            [](gpointer task, gpointer) {
                auto* boxed = static_cast<std::function<void()>*>(task);
                (*boxed)();
                delete boxed;
            },
            nullptr, [](gpointer task) { delete static_cast<std::function<void()>*>(task); },
            static_cast<int>(std::max(2u, std::thread::hardware_concurrency())), FALSE, nullptr);
    }

    ~GtkPlatform() override
    {
        stop_workers();
        if (app_) g_object_unref(app_);
    }

    Result<void> create_event_loop(ApplicationCallbacks callbacks) override
    {
        if (!is_main_thread()) return fail("event loop", "the event loop must be created on the main thread");
        if (!gtk_init_check(nullptr, nullptr)) return fail("event loop", "cannot open the display");
        callbacks_ = std::move(callbacks);
        app_ = gtk_application_new(identity_.application_id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
        if (!app_) return fail("event loop", "cannot create the application object");
        g_signal_connect(app_, "startup", G_CALLBACK(on_startup), this);
        g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);
        if (GdkPixbuf* icon = icon_pixbuf(identity_.icon)) {
            gtk_window_set_default_icon(icon);
            g_object_unref(icon);
        }
        follow_desktop_color_scheme();
        return {};
    }

    std::optional<std::string> engine_version() const override
    {
        const unsigned major = webkit_get_major_version();
        if (major == 0) return std::nullopt;
        return std::to_string(major) + "." + std::to_string(webkit_get_minor_version()) + "." +
               std::to_string(webkit_get_micro_version());
    }

    GraphicsProbe probe_graphics() const override { return gtk::probe_graphics(); }

    void prepare_drawing(HardwareAcceleration acceleration) override
    {
        if (acceleration != HardwareAcceleration::Never) return;
        // Set before GTK starts threads that could read the environment, and
        // never over a value of the user's.
        for (const auto& [name, value] : kCpuDrawingVariables)
            g_setenv(name, value, FALSE);
    }

    std::string application_name() const override
    {
        const char* name = g_get_application_name();
        return name ? name : "";
    }

    DisplayInfo main_display() const override
    {
        DisplayInfo info;
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
        // Wayland has no primary monitor.
        if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
        if (!monitor) return info;
        GdkRectangle frame{}, area{};
        gdk_monitor_get_geometry(monitor, &frame);
        gdk_monitor_get_workarea(monitor, &area);
        info.frame = {double(frame.x), double(frame.y), double(frame.width), double(frame.height)};
        info.work_area = {double(area.x), double(area.y), double(area.width), double(area.height)};
        info.scale = gdk_monitor_get_scale_factor(monitor);
        return info;
    }

    Result<void> install_menu(const ApplicationMenu& menu) override
    {
        menu_ = &menu;
        return install_application_menu(app_, menu, [this] { callbacks_.quit_requested(); });
    }

    int run() override
    {
        // SIGTERM ends the run at once, without asking the pages.
        g_unix_signal_add(
            SIGTERM,
            [](gpointer self) -> gboolean {
                static_cast<GtkPlatform*>(self)->quit(0);
                return G_SOURCE_REMOVE;
            },
            this);
        // Only argv[0]: GApplication would treat any other word as a file to open.
        char program[] = "norvak";
        char* argv[] = {program, nullptr};
        g_application_run(G_APPLICATION(app_), 1, argv);
        // Whatever is still queued for the main thread was meant for a run
        // that is over; it must not run while the shell is taken apart.
        close_main_context();
        return exit_code_.load();
    }

    void quit(int exit_code) override
    {
        exit_code_.store(exit_code);
        post_to_main([this] { g_application_quit(G_APPLICATION(app_)); });
    }

    bool is_main_thread() const override { return std::this_thread::get_id() == main_thread_; }

    void post_to_main(std::function<void()> task) override { post_to_main_context(std::move(task)); }

    void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        post_to_main_context_after(delay, std::move(task));
    }

    void post_to_worker(std::function<void()> task) override
    {
        std::unique_lock lock(workers_mutex_);
        if (!workers_) {
            // Destroyed outside the lock: what it holds may post again.
            lock.unlock();
            task = nullptr;
            return;
        }
        g_thread_pool_push(workers_, new std::function<void()>(std::move(task)), nullptr);
    }

    void stop_workers() override
    {
        GThreadPool* workers = nullptr;
        {
            std::scoped_lock lock(workers_mutex_);
            workers = std::exchange(workers_, nullptr);
        }
        // Queued tasks are freed unrun; running ones finish first.
        if (workers) g_thread_pool_free(workers, TRUE, TRUE);
    }

    Result<std::unique_ptr<NativeWindow>> create_window(const NativeWindowOptions& options,
                                                        std::function<void(const WindowNotice&)> on_notice) override
    {
        if (!is_main_thread()) return fail("window", "not on the main thread");
        return std::make_unique<GtkNativeWindow>(app_, options, std::move(on_notice));
    }

    Result<std::unique_ptr<NativeWebView>> create_web_view(NativeWindow& window, WebViewOptions options,
                                                           std::function<void(const WebViewNotice&)> on_notice) override
    {
        if (!is_main_thread()) return fail("webview", "not on the main thread");
        auto view = GtkNativeWebView::create(engine_, std::move(options), std::move(on_notice));
        if (!view) return std::unexpected(view.error());
        auto& native = static_cast<GtkNativeWindow&>(window);
        native.set_content(menu_ ? std::make_unique<WindowMenu>(GTK_APPLICATION_WINDOW(native.window()),
                                                                WEBKIT_WEB_VIEW((*view)->widget()), *menu_)
                                 : nullptr,
                           (*view)->widget());
        (*view)->route_keys(*this, native.window(), native.menu_bar(),
                            menu_ ? page_actions(*menu_) : std::vector<std::string>{});
        (*view)->load_start_page();
        return std::unique_ptr<NativeWebView>(std::move(*view));
    }

private:
    static void on_startup(GApplication* app, gpointer)
    {
        // Only the shell's exit decision ends the run, not GTK's count of windows.
        g_application_hold(app);
    }

    static void on_activate(GApplication*, gpointer data)
    {
        auto* self = static_cast<GtkPlatform*>(data);
        if (!self->launched_) {
            self->launched_ = true;
            if (self->callbacks_.launch_finished) self->callbacks_.launch_finished();
            return;
        }
        // A second launch: the other process has exited already.
        bool visible = false;
        for (GList* w = gtk_application_get_windows(self->app_); w; w = w->next)
            visible = visible || gtk_widget_get_visible(GTK_WIDGET(w->data));
        present_windows(self->app_);
        if (self->callbacks_.reopen_requested) self->callbacks_.reopen_requested(visible);
    }

    // First, so that the engine and GTK read the base folders only once they are usable.
    BaseFolders base_folders_;
    PlatformIdentity identity_;
    std::thread::id main_thread_;
    WebEngineSetup engine_;
    GtkApplication* app_ = nullptr;
    std::mutex workers_mutex_;
    GThreadPool* workers_ = nullptr;
    ApplicationCallbacks callbacks_;
    const ApplicationMenu* menu_ = nullptr;
    bool launched_ = false;
    std::atomic<int> exit_code_{0};
};

} // namespace

std::unique_ptr<Platform> create_gtk_platform(const PlatformIdentity& identity)
{
    return std::make_unique<GtkPlatform>(identity);
}

} // namespace norvak::shell::gtk
