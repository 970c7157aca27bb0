/*
 * Wraps a top-level GTK window and turns its signals into WindowNotice values for a single
 * callback. The signal handlers receive the object as a raw pointer and report through notify(),
 * except the destroy handler, which calls the callback itself. destroyed_ is the shared state: it
 * silences notify() and makes teardown run once, whether that starts in the destructor or in GTK.
 * Content goes in through set_content() before show(), which is what makes it visible.
 */
#include "gtk_window.hpp"

#include "appearance.hpp"

#include <cmath>

namespace norvak::shell::gtk {

GtkNativeWindow::GtkNativeWindow(GtkApplication* app, const NativeWindowOptions& options,
                                 std::function<void(const WindowNotice&)> on_notice)
    : window_(gtk_application_window_new(app)), box_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)), options_(options),
      on_notice_(std::move(on_notice))
{
    // Our own menu bar sits above the web view, so the content keeps its
    // configured size; the built-in one would take its height from the view.
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), FALSE);
    gtk_window_set_title(GTK_WINDOW(window_), options.title.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window_), options.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window_), options.decorated);
    gtk_window_set_deletable(GTK_WINDOW(window_), options.closable);
    gtk_container_add(GTK_CONTAINER(window_), box_);
    if (options.position)
        gtk_window_move(GTK_WINDOW(window_), static_cast<int>(options.position->x),
                        static_cast<int>(options.position->y));

    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
    g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(on_scale), this);
    // The settings object is shared by the whole process and outlives this window, so its handlers
    // need the explicit removal in disconnect().
    GtkSettings* settings = gtk_settings_get_default();
    g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(on_theme), this);
    g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme), this);
}

// Removes handlers by their data pointer, so one call per object drops everything connected with
// `this`. It needs window_ to be a live widget, so it runs before or during destruction, not
// after.
void GtkNativeWindow::disconnect()
{
    // The menu's actions and handlers go while the window is still whole.
    menu_.reset();
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), this);
    if (content_) g_signal_handlers_disconnect_by_data(content_, this);
}

// Disconnecting before the destroy call keeps on_destroy from running, so an owner that deletes
// this object gets no Destroyed notice. If GTK destroyed the window first, on_destroy has already
// cleaned up.
GtkNativeWindow::~GtkNativeWindow()
{
    if (destroyed_) return;
    destroyed_ = true;
    disconnect();
    gtk_widget_destroy(window_);
}

void GtkNativeWindow::set_content(std::unique_ptr<WindowMenu> menu, GtkWidget* content)
{
    menu_ = std::move(menu);
    GtkWidget* menu_bar = menu_ ? menu_->bar() : nullptr;
    int menu_height = 0;
    if (menu_bar) {
        gtk_box_pack_start(GTK_BOX(box_), menu_bar, FALSE, FALSE, 0);
        gtk_widget_show_all(menu_bar);
        // Measured after the bar is shown, because GTK gives hidden items no height and
        // menu_height would come out as 0.
        gtk_widget_get_preferred_height(menu_bar, nullptr, &menu_height);
    }
    gtk_box_pack_start(GTK_BOX(box_), content, TRUE, TRUE, 0);
    // The limits belong to the content: set on the web view, the window
    // manager keeps the whole view at or above them, menu bar excluded.
    gtk_widget_set_size_request(content, static_cast<int>(std::ceil(options_.min_width.value_or(-1))),
                                static_cast<int>(std::ceil(options_.min_height.value_or(-1))));
    // The maximum applies to the whole window, so the bar's height is added: a limit of 800 with a
    // 30 pixel bar gives 830. An unset side becomes G_MAXINT, without the bar, as adding to it
    // would overflow. Fractions are cut here but rounded up for the minimum, so 300.5 becomes 300
    // as a maximum and 301 as a minimum.
    if (options_.max_width || options_.max_height) {
        GdkGeometry hints{};
        hints.max_width = options_.max_width ? static_cast<int>(*options_.max_width) : G_MAXINT;
        hints.max_height = options_.max_height ? static_cast<int>(*options_.max_height) + menu_height : G_MAXINT;
        gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MAX_SIZE);
    }
    gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<int>(std::lround(options_.width)),
                                static_cast<int>(std::lround(options_.height)) + menu_height);
    content_ = content;
    // The allocation is the content's own, so Resized leaves out the menu bar: a 630 pixel window
    // with a 30 pixel bar reports 600.
    g_signal_connect(content, "size-allocate", G_CALLBACK(on_content_allocate), this);
}

void GtkNativeWindow::show(Focus focus)
{
    gtk_widget_show_all(window_);
    if (options_.maximized && !gtk_window_is_maximized(GTK_WINDOW(window_))) gtk_window_maximize(GTK_WINDOW(window_));
    if (options_.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window_));
    if (focus == Focus::Yes) gtk_window_present(GTK_WINDOW(window_));
}

void GtkNativeWindow::present()
{
    if (!destroyed_) gtk_window_present(GTK_WINDOW(window_));
}

// The handlers are still connected here, so on_destroy runs inside this call and the Destroyed
// notice arrives before it returns. The receiver may have deleted this object by then.
void GtkNativeWindow::close()
{
    if (!destroyed_) gtk_widget_destroy(window_);
}

GtkMenuShell* GtkNativeWindow::menu_bar() const
{
    return menu_ && menu_->bar() ? GTK_MENU_SHELL(menu_->bar()) : nullptr;
}

double GtkNativeWindow::scale_factor() const
{
    return gtk_widget_get_scale_factor(window_);
}

Appearance GtkNativeWindow::appearance() const
{
    return current_appearance();
}

void GtkNativeWindow::notify(const WindowNotice& notice)
{
    if (!destroyed_ && on_notice_) on_notice_(notice);
}

gboolean GtkNativeWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self)
{
    // The shell decides: the close goes ahead only through close().
    static_cast<GtkNativeWindow*>(self)->notify(window_notice::CloseAsked{});
    // TRUE stops GTK's default handling, which would destroy the window.
    return TRUE;
}

void GtkNativeWindow::on_destroy(GtkWidget*, gpointer data)
{
    auto* self = static_cast<GtkNativeWindow*>(data);
    if (self->destroyed_) return;
    self->disconnect();
    // The callback moves to a local so that it survives if the receiver deletes this object while
    // it runs. destroyed_ is set before the call, so that deletion finds nothing left to tear
    // down.
    auto on_notice = std::move(self->on_notice_);
    self->destroyed_ = true;
    // The receiver may delete this object; nothing touches it afterwards.
    if (on_notice) on_notice(window_notice::Destroyed{});
}

// Reports the position of the outer frame, decorations included, relative to the primary monitor:
// a frame at x 2020 on a monitor starting at 1920 gives 100. Without a primary monitor the first
// one serves, and without any the origin stays at 0, 0. Size changes also raise this event, so a
// Moved notice may repeat the last position.
gboolean GtkNativeWindow::on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer self)
{
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    if (!gdk_window) return FALSE;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk_window, &frame);
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle origin{};
    if (monitor) gdk_monitor_get_geometry(monitor, &origin);
    static_cast<GtkNativeWindow*>(self)->notify(
        window_notice::Moved{static_cast<double>(frame.x - origin.x), static_cast<double>(frame.y - origin.y)});
    return FALSE;
}

gboolean GtkNativeWindow::on_focus_in(GtkWidget*, GdkEventFocus*, gpointer self)
{
    static_cast<GtkNativeWindow*>(self)->notify(window_notice::Focus{true});
    // FALSE lets GTK's own focus handling run after the notice.
    return FALSE;
}

gboolean GtkNativeWindow::on_focus_out(GtkWidget*, GdkEventFocus*, gpointer self)
{
    static_cast<GtkNativeWindow*>(self)->notify(window_notice::Focus{false});
    return FALSE;
}

void GtkNativeWindow::on_scale(GObject*, GParamSpec*, gpointer data)
{
    auto* self = static_cast<GtkNativeWindow*>(data);
    self->notify(window_notice::ScaleFactor{self->scale_factor()});
}

void GtkNativeWindow::on_content_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self)
{
    static_cast<GtkNativeWindow*>(self)->notify(
        window_notice::Resized{static_cast<double>(allocation->width), static_cast<double>(allocation->height)});
}

} // namespace norvak::shell::gtk

namespace norvak::shell::gtk {

// Serves both theme settings, so a switch that changes the two of them sends two notices.
void GtkNativeWindow::on_theme(GObject*, GParamSpec*, gpointer self)
{
    static_cast<GtkNativeWindow*>(self)->notify(window_notice::AppearanceChanged{current_appearance()});
}

} // namespace norvak::shell::gtk
