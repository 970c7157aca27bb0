/*
 * Plays the shell's platform in memory and on one thread, so a test decides when each thing
 * happens. Every window and web view has a record shared by the handle the shell owns and by the
 * platform, so tests can still read it once the handle is gone. Records are never removed, which
 * keeps creation-order indices stable. Posted tasks wait in a queue for run() or drain(), while
 * delayed ones wait on a simulated clock that only elapse() moves.
 */
#include "fake_platform.hpp"

namespace norvak::testing {

struct FakePlatform::Window {
    shell::NativeWindowOptions options;
    std::function<void(const shell::WindowNotice&)> on_notice;
    bool alive = true;
    bool shown = false;
};

struct FakePlatform::WebView {
    shell::WebViewOptions options;
    std::function<void(const shell::WebViewNotice&)> on_notice;
    std::vector<std::string> evaluated;
    // The first commit_page() therefore reports page 2.
    shell::PageId page = 1;
    int leave_questions = 0;
};

namespace {

// Writes into the platform's own log by reference, so the platform must outlive its windows.
class FakeWindow final : public shell::NativeWindow {
public:
    FakeWindow(std::shared_ptr<FakePlatform::Window> state, std::vector<std::string>& log)
        : state_(std::move(state)), log_(log)
    {
    }
    // Only this clears the flag: after close() the window still counts in live_windows() until its
    // owner destroys the handle.
    ~FakeWindow() override { state_->alive = false; }
    void show(Focus focus) override
    {
        state_->shown = true;
        log_.push_back(focus == Focus::Yes ? "show focused" : "show");
    }
    void present() override { log_.push_back("present"); }
    void close() override
    {
        log_.push_back("close");
        // As on GTK: destroying the window reports it; the receiver may delete this object.
        auto on_notice = state_->on_notice;
        // Keep this last, as no member may be touched once the receiver has run.
        on_notice(shell::window_notice::Destroyed{});
    }
    double scale_factor() const override { return 1.0; }
    shell::Appearance appearance() const override { return shell::Appearance::Light; }

private:
    std::shared_ptr<FakePlatform::Window> state_;
    std::vector<std::string>& log_;
};

class FakeWebView final : public shell::NativeWebView {
public:
    FakeWebView(std::shared_ptr<FakePlatform::WebView> state, const FakePlatform& platform)
        : state_(std::move(state)), platform_(platform)
    {
    }
    void evaluate_script(const std::string& script) override { state_->evaluated.push_back(script); }
    std::string current_url() const override { return state_->options.start_url; }
    shell::PageId current_page() const override { return state_->page; }
    void ask_to_leave() override
    {
        // Counted before the mode is checked, so questions left open for raise_leave() count too.
        ++state_->leave_questions;
        if (platform_.page_answers != FakePlatform::PageAnswers::AtOnce) return;
        // As the engine does for a page with no objection, from within the call.
        state_->options.on_leave_notice(shell::leave_notice::Agreed{});
        state_->options.on_leave_notice(shell::leave_notice::Answered{});
    }
    bool page_can_answer() const override { return platform_.pages_can_answer; }

private:
    std::shared_ptr<FakePlatform::WebView> state_;
    const FakePlatform& platform_;
};

} // namespace

Result<void> FakePlatform::create_event_loop(shell::ApplicationCallbacks callbacks)
{
    callbacks_ = std::move(callbacks);
    log.push_back("event loop");
    return {};
}

Result<void> FakePlatform::install_menu(const shell::ApplicationMenu&)
{
    log.push_back("menu");
    return {};
}

int FakePlatform::run()
{
    log.push_back("run");
    // drain() empties the queue, so tasks behind one that quits still run. Without a quit the
    // result is 0, and a quit before run() leaves the queue untouched.
    while (!quit_code_ && !tasks_.empty())
        drain();
    return quit_code_.value_or(0);
}

void FakePlatform::quit(int exit_code)
{
    log.push_back("quit " + std::to_string(exit_code));
    quit_code_ = exit_code;
}

std::size_t FakePlatform::drain()
{
    std::size_t count = 0;
    while (!tasks_.empty()) {
        // Taken off the queue before it runs, so a task may post more or call drain() without
        // meeting itself again. A task that posts one other makes the count 2.
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
        ++count;
    }
    return count;
}

void FakePlatform::post_to_main_after(std::chrono::milliseconds delay, std::function<void()> task)
{
    // Tasks due at the same moment keep the order in which they were posted.
    delayed_.emplace(now_ + delay, std::move(task));
}

void FakePlatform::elapse(std::chrono::milliseconds time)
{
    const auto until = now_ + time;
    while (!delayed_.empty() && delayed_.begin()->first <= until) {
        auto due = delayed_.extract(delayed_.begin());
        // The clock stands at the task's due time while it runs, so delays it posts count from
        // there. From 0, a task that reposts itself every 100 ms runs at 100 and 200 in
        // elapse(250), leaving 300 pending.
        now_ = due.key();
        due.mapped()();
    }
    now_ = until;
}

Result<std::unique_ptr<shell::NativeWindow>>
FakePlatform::create_window(const shell::NativeWindowOptions& options,
                            std::function<void(const shell::WindowNotice&)> on_notice)
{
    log.push_back("window " + options.title);
    auto state = std::make_shared<Window>(Window{options, std::move(on_notice)});
    windows_.push_back(state);
    return std::make_unique<FakeWindow>(state, log);
}

Result<std::unique_ptr<shell::NativeWebView>>
FakePlatform::create_web_view(shell::NativeWindow&, shell::WebViewOptions options,
                              std::function<void(const shell::WebViewNotice&)> on_notice)
{
    // Fails before anything is logged or recorded, so a failed attempt takes up no index.
    if (fail_web_view)
        return fail("webview", "Failed to register URL scheme: a b, could be due to invalid URL scheme or the scheme "
                               "is already registered.");
    // Must precede the move of options below.
    log.push_back("web view " + options.start_url);
    auto state = std::make_shared<WebView>(WebView{std::move(options), std::move(on_notice), {}});
    web_views_.push_back(state);
    return std::make_unique<FakeWebView>(state, *this);
}

void FakePlatform::raise(std::size_t window, const shell::WindowNotice& notice)
{
    // The copied pointer keeps the record in place even if the receiver creates windows and the
    // vector grows. Notices for a destroyed window are dropped, and an unknown index throws.
    auto state = windows_.at(window);
    if (state->alive) state->on_notice(notice);
}

shell::PageId FakePlatform::commit_page(std::size_t view)
{
    auto& state = *web_views_.at(view);
    // Advanced before the notice, so current_page() already agrees with it inside the receiver.
    ++state.page;
    state.on_notice(shell::webview_notice::PageLoadStarted{state.options.start_url, state.page});
    return state.page;
}

std::size_t FakePlatform::live_windows() const
{
    std::size_t count = 0;
    for (const auto& window : windows_)
        count += window->alive ? 1 : 0;
    return count;
}

const shell::NativeWindowOptions& FakePlatform::window_options(std::size_t window) const
{
    return windows_.at(window)->options;
}

const shell::WebViewOptions& FakePlatform::web_view_options(std::size_t view) const
{
    return web_views_.at(view)->options;
}

void FakePlatform::raise_leave(std::size_t view, const shell::LeaveNotice& notice)
{
    web_views_.at(view)->options.on_leave_notice(notice);
}

int FakePlatform::leave_questions(std::size_t view) const
{
    return web_views_.at(view)->leave_questions;
}

// Refers to the live list, so scripts evaluated later appear in it as well.
const std::vector<std::string>& FakePlatform::evaluated(std::size_t view) const
{
    return web_views_.at(view)->evaluated;
}

} // namespace norvak::testing
