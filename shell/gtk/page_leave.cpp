#include "page_leave.hpp"

namespace norvak::shell::gtk {

PageLeaveReporter::PageLeaveReporter(WebKitWebView* view, std::function<void(const LeaveNotice&)> report)
    : view_(view), report_(std::make_shared<Report>(std::move(report)))
{
    g_signal_connect(view_, "close", G_CALLBACK(on_close), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_process_ended), this);
}

PageLeaveReporter::~PageLeaveReporter()
{
    g_signal_handlers_disconnect_by_data(view_, this);
}

void PageLeaveReporter::ask()
{
    webkit_web_view_try_close(view_);
    // The page runs this script only once it has answered the question, its
    // dialog included, and the engine reports its consent before the
    // script's result: so the result marks the end of the answer.
    webkit_web_view_evaluate_javascript(view_, "0", -1, nullptr, nullptr, nullptr, on_answered,
                                        new std::weak_ptr<Report>(report_));
}

void PageLeaveReporter::on_close(WebKitWebView*, gpointer self)
{
    (*static_cast<PageLeaveReporter*>(self)->report_)(leave_notice::Agreed{});
}

void PageLeaveReporter::dialog_shown()
{
    (*report_)(leave_notice::DialogShown{});
}

void PageLeaveReporter::on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self)
{
    (*static_cast<PageLeaveReporter*>(self)->report_)(leave_notice::ProcessGone{});
}

void PageLeaveReporter::on_answered(GObject* view, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<std::weak_ptr<Report>> weak(static_cast<std::weak_ptr<Report>*>(data));
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error))
        g_object_unref(value);
    // A page that could not run the script had no process left to answer with.
    const bool answered = error == nullptr;
    g_clear_error(&error);
    if (const auto report = weak->lock())
        (*report)(answered ? LeaveNotice{leave_notice::Answered{}} : leave_notice::ProcessGone{});
}

} // namespace norvak::shell::gtk
