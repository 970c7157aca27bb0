#pragma once

#include "shell/gtk/menu_bar.hpp"
#include "shell/platform.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <memory>

namespace norvak::shell::gtk {

// A GtkApplicationWindow whose content is a vertical box: the menu bar on
// top, then the web view, which is the window's content area.
class GtkNativeWindow final : public NativeWindow {
public:
    GtkNativeWindow(GtkApplication* app, const NativeWindowOptions& options,
                    std::function<void(const WindowNotice&)> on_notice);
    ~GtkNativeWindow() override;

    void show(Focus focus) override;
    void present() override;
    void close() override;
    [[nodiscard]] double scale_factor() const override;
    [[nodiscard]] Appearance appearance() const override;

    [[nodiscard]] GtkWindow* window() const { return GTK_WINDOW(window_); }
    // Keeps the window's menu, if any, packs its bar and the content widget;
    // the content gets the configured size and limits.
    void set_content(std::unique_ptr<WindowMenu> menu, GtkWidget* content);
    // The menu's bar; null without a menu.
    [[nodiscard]] GtkMenuShell* menu_bar() const;

private:
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static gboolean on_focus_in(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer self);
    static void on_scale(GObject*, GParamSpec*, gpointer self);
    static void on_content_allocate(GtkWidget*, GdkRectangle*, gpointer self);
    static void on_theme(GObject*, GParamSpec*, gpointer self);
    void notify(const WindowNotice& notice);
    void disconnect();

    GtkWidget* window_;
    GtkWidget* box_;
    GtkWidget* content_ = nullptr;
    std::unique_ptr<WindowMenu> menu_;
    NativeWindowOptions options_;
    std::function<void(const WindowNotice&)> on_notice_;
    bool destroyed_ = false;
};

} // namespace norvak::shell::gtk
