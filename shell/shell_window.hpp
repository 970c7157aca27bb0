#pragma once

#include "shell/lifecycle.hpp"
#include "shell/page_evaluator.hpp"
#include "shell/page_leave.hpp"
#include "shell/platform.hpp"

#include <memory>
#include <optional>
#include <string>

namespace norvak::shell {

// The shell's web view: its label, the native view, whatever the layers
// above attached to it, which lives exactly as long as the view, and the
// view's leave question, which goes before it.
// Its members go in the reverse order: no script reaches the view once it
// is on its way out.
struct ShellWebView {
    std::string label;
    std::unique_ptr<NativeWebView> native;
    std::shared_ptr<void> attachments;
    std::unique_ptr<PageLeaveCheck> leave;
    PageEvaluator::Entry evaluable;
};

// The shell's record of one window; main thread only.
class ShellWindow {
public:
    ShellWindow(std::string label, std::unique_ptr<NativeWindow> native, Appearance appearance, double scale);

    [[nodiscard]] const std::string& label() const { return label_; }
    [[nodiscard]] NativeWindow& native() { return *native_; }
    [[nodiscard]] ShellWebView* web_view() { return web_view_.get(); }
    void attach_web_view(std::unique_ptr<ShellWebView> web_view) { web_view_ = std::move(web_view); }

    // The lifecycle event a raw size, move, focus, scale or appearance notice
    // amounts to, if any: unchanged positions, scale factors within the
    // double epsilon and unchanged appearances are not reported again.
    [[nodiscard]] std::optional<WindowLifecycleEvent> translate(const WindowNotice& notice);

private:
    [[nodiscard]] PhysicalSize physical_content_size() const;

    std::string label_;
    std::unique_ptr<NativeWindow> native_;
    std::unique_ptr<ShellWebView> web_view_;
    double content_width_ = 0, content_height_ = 0;
    std::optional<PhysicalPosition> last_position_;
    double last_scale_;
    Appearance appearance_;
};

} // namespace norvak::shell
