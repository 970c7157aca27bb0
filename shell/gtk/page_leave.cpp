#include "page_leave.hpp"

#include "web_process.hpp"

namespace norvak::shell::gtk {

PageLeaveReporter::PageLeaveReporter(WebKitWebView* view, std::function<void(const LeaveNotice&)> report)
    : view_(view), report_(std::make_shared<Report>(std::move(report)))
{
    g_signal_connect(view_, "close", G_CALLBACK(on_close), this);
}

PageLeaveReporter::~PageLeaveReporter()
{
    g_signal_handlers_disconnect_by_data(view_, this);
}

void PageLeaveReporter::ask()
{
    webkit_web_view_try_close(view_);
    // The page handles this mark only once it has answered the question, its
    // dialog included, and the engine reports its consent before: so the
    // mark ends the answer. A page that could not take it had no process
    // left to answer with.
    when_page_has_answered(view_, [weak = std::weak_ptr(report_)](bool ran) {
        if (const auto report = weak.lock())
            (*report)(ran ? LeaveNotice{leave_notice::Answered{}} : leave_notice::ProcessGone{});
    });
}

void PageLeaveReporter::on_close(WebKitWebView*, gpointer self)
{
    (*static_cast<PageLeaveReporter*>(self)->report_)(leave_notice::Agreed{});
}

void PageLeaveReporter::dialog_shown()
{
    (*report_)(leave_notice::DialogShown{});
}

void PageLeaveReporter::process_ended()
{
    (*report_)(leave_notice::ProcessGone{});
}

} // namespace norvak::shell::gtk
