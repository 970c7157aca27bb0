#pragma once

#include "config/config.hpp"
#include "shell/lifecycle.hpp"
#include "shell/menu.hpp"
#include "shell/page_evaluator.hpp"
#include "shell/platform.hpp"
#include "shell/shell_window.hpp"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvak::shell {

// What the layers above the shell attach to a new web view, and the state
// the attachments share, kept alive exactly as long as the web view.
struct WiredWebView {
    WebViewAttachments attachments;
    std::shared_ptr<void> state;
};

using WireWebView =
    std::function<Result<WiredWebView>(const WindowDefinition& window, const std::string& webview_label)>;

struct ShellOptions {
    WireWebView wire_web_view;
    // Called when a configured window cannot be created at launch; ends the process.
    std::function<void(const Error&)> on_setup_failure;
};

// The platform-neutral shell core: the store of windows and web views, the
// lifecycle events and the exit decision. Before a window's close request
// and before Quit, the pages are asked whether they may be left. Main
// thread only, except where a comment says otherwise.
class Shell {
public:
    // Creates the event loop, probes the engine and installs the menu.
    [[nodiscard]] static Result<std::unique_ptr<Shell>> create(Platform& platform, const ConfigBundle& config,
                                                               PageEvaluator& pages, ShellOptions options);
    ~Shell();

    // Runs the loop; when it ends, LoopEnding is delivered, the windows are
    // released and the loop's exit code is returned.
    [[nodiscard]] int run();

    // Receivers of every lifecycle event, in the order added.
    void add_observer(std::function<void(const ShellLifecycleEvent&)> observer);

    // Creates a window from its definition, and its web view.
    [[nodiscard]] Result<void> create_window(const WindowDefinition& definition);

    [[nodiscard]] Platform& platform() { return platform_; }
    [[nodiscard]] const ConfigBundle& config() const { return config_; }
    [[nodiscard]] const ApplicationMenu& menu() const { return menu_; }
    [[nodiscard]] bool has_engine() const { return engine_version_.has_value(); }
    [[nodiscard]] std::vector<std::string> window_labels() const;

private:
    Shell(Platform& platform, const ConfigBundle& config, PageEvaluator& pages, ShellOptions options);

    void deliver(const ShellLifecycleEvent& event);
    void on_launch_finished();
    void on_window_notice(const std::string& label, const WindowNotice& notice);
    void on_web_view_notice(const std::string& label, const WebViewNotice& notice);
    void on_window_destroyed(const std::string& label);
    void raise_close_request(const std::string& label);

    // What the answer of a window's leave question decides.
    enum class AfterLeave { CloseWindow, Quit };
    void ask_before_leaving(const std::string& label, AfterLeave after);
    void page_answered(const std::string& label, LeaveAnswer answer);
    void on_leave_notice(const std::string& label, const LeaveNotice& notice);
    void on_quit_requested();
    // Asks the next window on Quit's list, or ends the run when none is left.
    void quit_next();
    [[nodiscard]] Result<void> create_web_view(ShellWindow& window, const WindowDefinition& definition);

    Platform& platform_;
    const ConfigBundle& config_;
    PageEvaluator& pages_;
    ShellOptions options_;
    ApplicationMenu menu_;
    std::optional<std::string> engine_version_;
    HardwareAcceleration hardware_acceleration_ = HardwareAcceleration::EngineDefault;
    std::map<std::string, std::unique_ptr<ShellWindow>> windows_;
    // The windows whose leave question is open, and what its answer decides.
    std::map<std::string, AfterLeave> after_leave_;
    // The windows Quit has yet to ask; absent while no Quit is under way.
    std::optional<std::deque<std::string>> quit_queue_;
    std::vector<std::function<void(const ShellLifecycleEvent&)>> observers_;
};

} // namespace norvak::shell
