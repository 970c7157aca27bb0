#pragma once

#include "shell/platform.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

namespace norvak::shell::gtk {

// Puts leave questions to the view's page through the engine, which runs the
// page's beforeunload and may ask for a leave-page dialog, and reports what
// comes of them as leave notices. Must be destroyed before the view.
class PageLeaveReporter {
public:
    PageLeaveReporter(WebKitWebView* view, std::function<void(const LeaveNotice&)> report);
    ~PageLeaveReporter();
    PageLeaveReporter(const PageLeaveReporter&) = delete;
    PageLeaveReporter& operator=(const PageLeaveReporter&) = delete;

    void ask();
    // The leave-page dialog is shown for the question.
    void dialog_shown();
    // The page's web process ended.
    void process_ended();

private:
    using Report = std::function<void(const LeaveNotice&)>;

    static void on_close(WebKitWebView*, gpointer self);

    WebKitWebView* view_;
    // Shared with the unfinished marks of ask(), which may outlive this.
    std::shared_ptr<Report> report_;
};

} // namespace norvak::shell::gtk
