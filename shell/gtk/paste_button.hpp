#pragma once

#include "shell/clipboard_read.hpp"

#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

// The "Paste" button beside the pointer that answers the page's requests to
// read the clipboard, as the ClipboardReadGate decides; it only shows the
// button and hands the gate what happens. A request still waiting when this
// goes is denied. Must be destroyed before the view.
class PasteButton {
public:
    explicit PasteButton(WebKitWebView* view);
    ~PasteButton();
    PasteButton(const PasteButton&) = delete;
    PasteButton& operator=(const PasteButton&) = delete;

    // Takes a clipboard permission request of the page on screen.
    void ask(WebKitClipboardPermissionRequest* request);
    // The view started another navigation, or its page went away.
    void page_changed();

private:
    static gboolean on_key_press(GtkWidget*, GdkEventKey*, gpointer self);
    static gboolean on_key_release(GtkWidget*, GdkEventKey*, gpointer self);
    static void on_clicked(GtkButton*, gpointer self);
    static void on_closed(GtkPopover*, gpointer self);
    static void on_unmap(GtkWidget*, gpointer self);

    void apply(PasteButtonChange change);
    void show();

    WebKitWebView* view_;
    GtkWidget* popover_;
    GtkWidget* button_;
    ClipboardReadGate gate_;
};

} // namespace norvak::shell::gtk
