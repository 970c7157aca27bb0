#pragma once

#include "shell/file_drag_tracker.hpp"
#include "shell/platform.hpp"

#include <webkit2/webkit2.h>

#include <functional>

namespace norvak::shell::gtk {

// Takes every drag that comes from outside the view away from the engine, so
// the page never sees one, and reports it as file-drag notices with the
// dragged paths. A drag the page itself started is the page's own and goes to
// the engine unchanged. Must be destroyed before the view.
class FileDragReceiver {
public:
    FileDragReceiver(WebKitWebView* view, std::function<void(const WebViewNotice&)> on_notice);
    ~FileDragReceiver();
    FileDragReceiver(const FileDragReceiver&) = delete;
    FileDragReceiver& operator=(const FileDragReceiver&) = delete;

private:
    static gboolean on_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
    static void on_leave(GtkWidget*, GdkDragContext*, guint time, gpointer self);
    static gboolean on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
    static void on_data(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*, guint info, guint time,
                        gpointer self);

    void apply(const FileDragTracker::Step& step, GdkDragContext* context, guint time);
    void deliver(const FileDragTracker::Delivery& delivery, GdkDragContext* context, guint time);
    void cancel_leave();
    // The drag began in this view: GTK names the source widget only for drags
    // that start in this process.
    [[nodiscard]] bool from_page(GdkDragContext* context) const;
    void report(const std::optional<WebViewNotice>& notice);

    WebKitWebView* view_;
    std::function<void(const WebViewNotice&)> on_notice_;
    FileDragTracker tracker_;
    guint leave_source_ = 0;
};

} // namespace norvak::shell::gtk
