/*
 * Feeds four GTK drag signals of the view into the tracker and carries out what it answers. Motion
 * and drop go through apply, which reports a notice and, if asked, requests the paths; these come
 * back later through on_data, or at once as an empty list, and end in deliver. A leave waits in an
 * idle source that a following motion or drop cancels. Each handler first lets drags that began in
 * the view pass to the engine.
 */
#include "file_drags.hpp"

#include <string>
#include <vector>

namespace norvak::shell::gtk {
namespace {

constexpr const char* kUriListTarget = "text/uri-list";

bool offers_uri_list(GdkDragContext* context)
{
    const GdkAtom uri_list = gdk_atom_intern_static_string(kUriListTarget);
    // Atoms are interned, so equal names are equal pointers. The list belongs to the context and
    // is not freed.
    for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next)
        if (GDK_POINTER_TO_ATOM(target->data) == uri_list) return true;
    return false;
}

// The local paths among the dragged URIs; other URIs name no file.
std::vector<std::string> dragged_paths(GtkSelectionData* data)
{
    std::vector<std::string> paths;
    gchar** uris = data ? gtk_selection_data_get_uris(data) : nullptr;
    for (gchar** uri = uris; uri && *uri; ++uri) {
        // A file URI for /tmp/a%20b.txt becomes /tmp/a b.txt; a web address yields null and is
        // skipped, so the result can be empty even when URIs came.
        if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
            paths.emplace_back(path);
            g_free(path);
        }
    }
    g_strfreev(uris);
    return paths;
}

} // namespace

bool FileDragReceiver::from_page(GdkDragContext* context) const
{
    return gtk_drag_get_source_widget(context) == GTK_WIDGET(view_);
}

FileDragReceiver::FileDragReceiver(WebKitWebView* view, std::function<void(const WebViewNotice&)> on_notice)
    : view_(view), on_notice_(std::move(on_notice))
{
    // Connected before the engine's own class handlers, which these keep from
    // running for every drag from outside the view.
    g_signal_connect(view_, "drag-motion", G_CALLBACK(on_motion), this);
    g_signal_connect(view_, "drag-leave", G_CALLBACK(on_leave), this);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drop), this);
    g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_data), this);
}

FileDragReceiver::~FileDragReceiver()
{
    // The idle source and the signal handlers hold this object as a bare pointer, so none of them
    // may outlive it.
    cancel_leave();
    g_signal_handlers_disconnect_by_data(view_, this);
}

void FileDragReceiver::report(const std::optional<WebViewNotice>& notice)
{
    if (notice && on_notice_) on_notice_(*notice);
}

void FileDragReceiver::cancel_leave()
{
    if (leave_source_ != 0) g_source_remove(leave_source_);
    leave_source_ = 0;
}

void FileDragReceiver::apply(const FileDragTracker::Step& step, GdkDragContext* context, guint time)
{
    report(step.notice);
    if (!step.fetch_paths) return;
    // Without a URI list nothing is requested, so the fetch is answered here with no paths; left
    // outstanding, it would be matched with the paths of a later one.
    if (offers_uri_list(context))
        gtk_drag_get_data(GTK_WIDGET(view_), context, gdk_atom_intern_static_string(kUriListTarget), time);
    else
        deliver(tracker_.paths_received({}), context, time);
}

void FileDragReceiver::deliver(const FileDragTracker::Delivery& delivery, GdkDragContext* context, guint time)
{
    report(delivery.notice);
    // The drop is reported as successful, and FALSE tells the source not to delete what it
    // offered.
    if (delivery.finishes_drop) gtk_drag_finish(context, TRUE, FALSE, time);
}

gboolean FileDragReceiver::on_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data)
{
    auto* self = static_cast<FileDragReceiver*>(data);
    if (self->from_page(context)) return FALSE;
    self->cancel_leave();
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    self->apply(self->tracker_.motion(drag_point(x, y)), context, time);
    return TRUE;
}

void FileDragReceiver::on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data)
{
    auto* self = static_cast<FileDragReceiver*>(data);
    if (self->from_page(context)) return;
    // This signal has no return value to claim the drag with, so stopping the emission is what
    // keeps the engine's handler from running.
    g_signal_stop_emission_by_name(widget, "drag-leave");
    // GTK also sends a leave right before a drop; only a leave that no drop
    // follows in the same turn of the loop ends the drag.
    if (!self->tracker_.leave() || self->leave_source_ != 0) return;
    self->leave_source_ = g_idle_add(
        [](gpointer data) -> gboolean {
            auto* self = static_cast<FileDragReceiver*>(data);
            // Cleared because returning G_SOURCE_REMOVE destroys the source, and cancel_leave must
            // not remove an id that is gone.
            self->leave_source_ = 0;
            self->report(self->tracker_.leave_settled());
            return G_SOURCE_REMOVE;
        },
        self);
}

gboolean FileDragReceiver::on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data)
{
    auto* self = static_cast<FileDragReceiver*>(data);
    if (self->from_page(context)) return FALSE;
    self->cancel_leave();
    // The drop is not finished here unless no paths can be fetched; otherwise deliver finishes it
    // once they arrive.
    self->apply(self->tracker_.drop(drag_point(x, y)), context, time);
    return TRUE;
}

void FileDragReceiver::on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
                               guint, guint time, gpointer data)
{
    auto* self = static_cast<FileDragReceiver*>(data);
    if (self->from_page(context)) return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    // The position given here is 0,0 while the drag moves; the tracker keeps
    // the one from the motion or the drop instead.
    self->deliver(self->tracker_.paths_received(dragged_paths(selection)), context, time);
}

} // namespace norvak::shell::gtk
