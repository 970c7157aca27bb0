#pragma once

#include "shell/side_buttons.hpp"

#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

// The view's side buttons (see SideButtonTracker): keeps them from the
// engine and gives the page the shell's own "mousedown" / "mouseup" for
// them, followed by a history move after an uncancelled release. Connected
// while it lives; the view must outlive it.
class SideButtons {
public:
    explicit SideButtons(WebKitWebView* view);
    ~SideButtons();
    SideButtons(const SideButtons&) = delete;
    SideButtons& operator=(const SideButtons&) = delete;

private:
    static gboolean on_button(GtkWidget* widget, GdkEventButton* event, gpointer self);

    WebKitWebView* view_;
    SideButtonTracker tracker_;
};

} // namespace norvak::shell::gtk
