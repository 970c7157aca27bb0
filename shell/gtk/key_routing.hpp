#pragma once

#include "shell/key_routing.hpp"
#include "shell/platform.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace norvak::shell::gtk {

// Offers every key press to the window's focus widget, the page, before the
// window's accelerators, as AppKit does: a press the page leaves unhandled
// comes back from the engine and only then reaches the accelerators, and
// after them the menu bar's own key (F10) and the window's key bindings. A
// press the page has not answered within the bound reaches the accelerators
// then, except those of `page_actions` (detailed names, "win.copy"), and its
// late return runs nothing; see PageFirstKeys. A page that cannot answer
// (its web process ended or hangs) is offered presses after the
// accelerators, so that Quit and Close Window keep working.
// One per window; connected while it lives. It keeps neither the window nor
// the menu bar alive, and lets go of either when GTK destroys it; the view
// must outlive it. `page_answers` says whether the page can answer now.
class PageFirstKeyRouting {
public:
    PageFirstKeyRouting(Platform& platform, GtkWindow* window, WebKitWebView* view, std::function<bool()> page_answers,
                        GtkMenuShell* menu_bar, std::vector<std::string> page_actions);
    ~PageFirstKeyRouting();
    PageFirstKeyRouting(const PageFirstKeyRouting&) = delete;
    PageFirstKeyRouting& operator=(const PageFirstKeyRouting&) = delete;

private:
    static gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer self);
    // GTK's menu bar opens on its own key from a window handler that never
    // runs once this routing has taken the key, so the routing opens it itself.
    bool open_menu_bar(const GdkEventKey* event) const;
    [[nodiscard]] bool names_page_action(const GdkEventKey* event) const;
    // A press the page left unanswered: the window's and the application's
    // shortcuts act on it now; an editing command would only queue behind it.
    void run_unanswered(GdkEventKey* press) const;

    PageFirstKeys keys_;
    // Cleared by GTK when the window or the menu bar goes away.
    GtkWindow* window_;
    GtkMenuShell* menu_bar_;
    WebKitWebView* view_;
    std::function<bool()> page_answers_;
    // The detailed actions that act in the page, which wait for its answer.
    std::vector<std::string> page_actions_;
};

} // namespace norvak::shell::gtk
