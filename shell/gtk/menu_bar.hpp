#pragma once

#include "base/error.hpp"
#include "shell/menu.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace norvak::shell::gtk {

// Once per process, on the main thread before the loop runs: the application
// actions (quit, about) and the accelerators of every installed item.
// `on_quit` runs when Quit is chosen, and decides how the run ends.
[[nodiscard]] Result<void> install_application_menu(GtkApplication* app, const ApplicationMenu& menu,
                                                    std::function<void()> on_quit);

// One window's menu: the window actions (close, minimize, zoom, full
// screen, hide, editing) bound to this window and web view while it lives,
// and a new menu bar widget (floating) for the window to pack above the web
// view, hidden while the window is in full screen. Items with no Linux
// counterpart are left out of the bar, and so are submenus left empty. The
// keyboard is not touched. The window and the view must outlive it.
class WindowMenu {
public:
    WindowMenu(GtkApplicationWindow* window, WebKitWebView* view, const ApplicationMenu& menu);
    ~WindowMenu();
    WindowMenu(const WindowMenu&) = delete;
    WindowMenu& operator=(const WindowMenu&) = delete;

    // Null once GTK has destroyed it.
    [[nodiscard]] GtkWidget* bar() const { return bar_; }

private:
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);

    GtkApplicationWindow* window_;
    WebKitWebView* view_;
    GtkWidget* bar_ = nullptr;
    bool fullscreen_ = false;
    // The actions this menu added to the window.
    std::vector<std::string> actions_;
};

// The detailed names of the menu's actions that act in the page ("win.copy"),
// which key routing lets wait for the page's answer.
[[nodiscard]] std::vector<std::string> page_actions(const ApplicationMenu& menu);

// Gives a window of the shell's own (a dialog, a panel; not a page's
// window) the application's shortcuts: it joins `app`, so Quit and About
// answer there, and Close Window and Minimize act on that window itself.
// Every such window calls it once, before it is shown; a null `app` gives
// nothing.
void give_application_shortcuts(GtkWindow* window, GtkApplication* app);

} // namespace norvak::shell::gtk
