#pragma once

#include "shell/platform.hpp"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norvak::testing {

// A platform without a display: records what the shell asks for and lets a
// test raise the notices a real window or web view would.
class FakePlatform final : public shell::Platform {
public:
    struct Window;
    struct WebView;

    // What the fake has been asked to do, for assertions.
    std::vector<std::string> log;
    shell::DisplayInfo display{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}, 1.0};
    std::optional<std::string> engine = std::string("2.50.6");
    shell::GraphicsProbe graphics;
    std::string name = "Norvak";
    bool main_thread = true;
    bool fail_web_view = false;
    // How the pages answer a leave question: at once, as a page without a
    // beforeunload handler does, or only with what the test raises.
    enum class PageAnswers { AtOnce, WhenRaised };
    PageAnswers page_answers = PageAnswers::AtOnce;
    // What every web view's page_can_answer() says.
    bool pages_can_answer = true;

    void prepare_drawing(shell::HardwareAcceleration acceleration) override
    {
        log.push_back(acceleration == shell::HardwareAcceleration::Never ? "draw on the CPU"
                                                                         : "draw as the engine does");
    }
    [[nodiscard]] Result<void> create_event_loop(shell::ApplicationCallbacks callbacks) override;
    [[nodiscard]] std::optional<std::string> engine_version() const override { return engine; }
    [[nodiscard]] shell::GraphicsProbe probe_graphics() const override { return graphics; }
    [[nodiscard]] std::string application_name() const override { return name; }
    [[nodiscard]] shell::DisplayInfo main_display() const override { return display; }
    [[nodiscard]] Result<void> install_menu(const shell::ApplicationMenu& menu) override;
    // Runs the posted tasks until quit() and returns its code.
    [[nodiscard]] int run() override;
    void quit(int exit_code) override;
    [[nodiscard]] bool is_main_thread() const override { return main_thread; }
    void post_to_main(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
    void post_to_worker(std::function<void()> task) override
    {
        if (!workers_stopped_) tasks_.push_back(std::move(task));
    }
    void stop_workers() override { workers_stopped_ = true; }
    // Kept until the test lets the time pass with elapse().
    void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> task) override;
    [[nodiscard]] Result<std::unique_ptr<shell::NativeWindow>>
    create_window(const shell::NativeWindowOptions& options,
                  std::function<void(const shell::WindowNotice&)> on_notice) override;
    [[nodiscard]] Result<std::unique_ptr<shell::NativeWebView>>
    create_web_view(shell::NativeWindow& window, shell::WebViewOptions options,
                    std::function<void(const shell::WebViewNotice&)> on_notice) override;

    // Simulation.
    void launch() { callbacks_.launch_finished(); }
    void second_launch() { callbacks_.reopen_requested(!windows_.empty()); }
    // The user chooses Quit.
    void choose_quit() { callbacks_.quit_requested(); }
    // Raises a notice on the window with that title's creation order (0 = first).
    void raise(std::size_t window, const shell::WindowNotice& notice);
    // The web view commits its next page and reports it; returns its id.
    shell::PageId commit_page(std::size_t view);
    // Runs queued tasks; returns how many ran.
    std::size_t drain();
    // Lets the time pass, running the delayed tasks that fall due, in order.
    void elapse(std::chrono::milliseconds time);
    // Reports a leave notice of the web view with that creation order.
    void raise_leave(std::size_t view, const shell::LeaveNotice& notice);
    // How often the web view's page was asked whether it may be left.
    [[nodiscard]] int leave_questions(std::size_t view) const;
    [[nodiscard]] std::size_t live_windows() const;
    [[nodiscard]] const shell::NativeWindowOptions& window_options(std::size_t window) const;
    [[nodiscard]] const shell::WebViewOptions& web_view_options(std::size_t view) const;
    [[nodiscard]] const std::vector<std::string>& evaluated(std::size_t view) const;
    [[nodiscard]] std::optional<int> quit_code() const { return quit_code_; }

private:
    friend struct Window;
    shell::ApplicationCallbacks callbacks_;
    std::deque<std::function<void()>> tasks_;
    std::chrono::milliseconds now_{0};
    std::multimap<std::chrono::milliseconds, std::function<void()>> delayed_;
    std::vector<std::shared_ptr<Window>> windows_;
    std::vector<std::shared_ptr<WebView>> web_views_;
    std::optional<int> quit_code_;
    bool workers_stopped_ = false;
};

} // namespace norvak::testing
