/*
 * Opens the configured windows with their web views, and decides when a window closes and when the
 * run ends. Work starts in platform callbacks that name a window by its label, so one that is
 * already gone is simply not found in windows_. What happens is passed on to the observers through
 * deliver(). Closing a window and quitting both ask the page first: after_leave_ holds what
 * follows each open question, and quit_queue_ the windows a Quit has yet to ask. These members
 * have no lock and rely on the main thread.
 */
#include "shell.hpp"

#include "base/local_schemes.hpp"
#include "shell/window_geometry.hpp"

#include <cstdio>

namespace norvak::shell {
namespace {

std::string start_url(const WindowUrl& url)
{
    struct Visitor {
        std::string operator()(const ExternalUrl& external) const { return external.url.text(); }
        std::string operator()(const CustomProtocolUrl& custom) const { return custom.url.text(); }
        std::string operator()(const AppPath& path) const
        {
            std::string_view relative = path.path;
            // One slash is dropped, so "/a.html" and "a.html" give the same URL; an empty path
            // gives the origin and a slash.
            if (relative.starts_with('/')) relative.remove_prefix(1);
            return std::string(kLocalOrigin) + "/" + std::string(relative);
        }
    };
    return std::visit(Visitor{}, url);
}

// Size and position come from the geometry that place_window worked out, not from the definition;
// the limits and flags are copied unchanged.
NativeWindowOptions native_options(const WindowDefinition& definition, const WindowGeometry& geometry)
{
    NativeWindowOptions window_options;
    window_options.title = definition.title;
    window_options.width = geometry.width;
    window_options.height = geometry.height;
    window_options.min_width = definition.min_width;
    window_options.min_height = definition.min_height;
    window_options.max_width = definition.max_width;
    window_options.max_height = definition.max_height;
    window_options.position = geometry.position;
    window_options.resizable = definition.resizable;
    window_options.decorated = definition.decorations;
    window_options.closable = definition.closable;
    window_options.maximized = definition.maximized;
    window_options.fullscreen = definition.fullscreen;
    return window_options;
}

} // namespace

Shell::Shell(Platform& platform, const ConfigBundle& config, PageEvaluator& pages, ShellOptions options)
    : platform_(platform), config_(config), pages_(pages), options_(std::move(options))
{
}

Shell::~Shell() = default;

Result<std::unique_ptr<Shell>> Shell::create(Platform& platform, const ConfigBundle& config, PageEvaluator& pages,
                                             ShellOptions options)
{
    if (!platform.is_main_thread()) return fail("event loop", "the event loop must be created on the main thread");
    std::unique_ptr<Shell> shell(new Shell(platform, config, pages, std::move(options)));
    // The callbacks keep this raw pointer. Returning the unique_ptr does not move the object, so
    // the pointer holds for as long as the shell lives.
    Shell* self = shell.get();

    ApplicationCallbacks callbacks;
    callbacks.launch_finished = [self] { self->on_launch_finished(); };
    callbacks.reopen_requested = [self](bool visible) { self->deliver(lifecycle_event::ReopenRequested{visible}); };
    callbacks.urls_opened = [self](std::vector<std::string> urls) {
        self->deliver(lifecycle_event::UrlsOpened{std::move(urls)});
    };
    callbacks.quit_requested = [self] { self->on_quit_requested(); };
    // Kept in the shell so that create_web_view gives each view the same choice that
    // prepare_drawing gets here.
    shell->hardware_acceleration_ = choose_hardware_acceleration(platform.probe_graphics());
    platform.prepare_drawing(shell->hardware_acceleration_);
    if (auto created = platform.create_event_loop(std::move(callbacks)); !created)
        return std::unexpected(created.error());

    shell->engine_version_ = platform.engine_version();

    // Stored in the shell before it is installed: install_menu takes a reference, and the menu has
    // to outlive the run.
    shell->menu_ = build_default_menu(config.package, platform.application_name());
    if (auto installed = platform.install_menu(shell->menu_); !installed) return std::unexpected(installed.error());
    return shell;
}

int Shell::run()
{
    const int exit_code = platform_.run();
    // Sent while windows_ is still filled, so observers can still list the windows.
    deliver(lifecycle_event::LoopEnding{});
    // Windows go before the platform that made them; none reports anything now.
    windows_.clear();
    return exit_code;
}

void Shell::add_observer(std::function<void(const ShellLifecycleEvent&)> observer)
{
    observers_.push_back(std::move(observer));
}

// Calls the observers at once, in the order they were added. Callers that pass a PreventChannel
// rely on this: they read it as soon as deliver returns. An observer must not add another during
// the call, since that can invalidate the loop's iterators.
void Shell::deliver(const ShellLifecycleEvent& event)
{
    for (const auto& observer : observers_)
        observer(event);
}

std::vector<std::string> Shell::window_labels() const
{
    std::vector<std::string> labels;
    labels.reserve(windows_.size());
    for (const auto& [label, window] : windows_)
        labels.push_back(label);
    return labels;
}

void Shell::on_launch_finished()
{
    for (const WindowDefinition& definition : config_.config.windows) {
        if (!definition.create) continue;
        if (auto created = create_window(definition); !created) {
            // The first failure ends the start: later windows are not created and LaunchFinished
            // is not sent.
            options_.on_setup_failure(created.error());
            return;
        }
    }
    deliver(lifecycle_event::LaunchFinished{});
}

Result<void> Shell::create_window(const WindowDefinition& definition)
{
    if (!platform_.is_main_thread()) return fail("window", "windows can only be created on the main thread");
    if (!is_valid_window_label(definition.label))
        return fail("window", "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.");
    if (windows_.contains(definition.label))
        return fail("window", "a window with label `" + definition.label + "` already exists");

    const WindowGeometry geometry = place_window(definition, platform_.main_display());
    const std::string label = definition.label;
    // The callback holds a copy of the label, not the window, so a notice that comes after the
    // window has left windows_ does nothing.
    auto native =
        platform_.create_window(native_options(definition, geometry),
                                [this, label](const WindowNotice& notice) { on_window_notice(label, notice); });
    if (!native) return fail("window", "failed to create window: " + native.error().message);

    // Both are read before the native window is moved into the ShellWindow.
    const Appearance appearance = (*native)->appearance();
    const double scale = (*native)->scale_factor();
    auto& window = *windows_.emplace(label, std::make_unique<ShellWindow>(label, std::move(*native), appearance, scale))
                        .first->second;
    // The window is already in windows_ here, so an observer finds its label in window_labels().
    deliver(lifecycle_event::WindowCreated{label});
    // The web view starts loading before the window maps.
    if (auto web_view = create_web_view(window, definition); !web_view) return web_view;
    if (definition.visible)
        window.native().show(definition.focus && definition.focusable ? NativeWindow::Focus::Yes
                                                                      : NativeWindow::Focus::No);
    return {};
}

Result<void> Shell::create_web_view(ShellWindow& window, const WindowDefinition& definition)
{
    const std::string label = window.label();
    // Wiring comes before the view exists because the attachments are part of its options; the
    // state is kept beside the view afterwards.
    auto wired = options_.wire_web_view(definition, label);
    if (!wired) return std::unexpected(wired.error());

    WebViewOptions view_options;
    view_options.label = label;
    view_options.start_url = start_url(definition.url);
    view_options.incognito = definition.incognito;
    view_options.drag_drop_enabled = definition.drag_drop_enabled;
    view_options.javascript_disabled = definition.javascript_disabled;
    view_options.user_agent = definition.user_agent;
    view_options.attached = std::move(wired->attachments);
    view_options.on_leave_notice = [this, label](const LeaveNotice& notice) { on_leave_notice(label, notice); };
    view_options.hardware_acceleration = hardware_acceleration_;

    auto native =
        platform_.create_web_view(window.native(), std::move(view_options),
                                  [this, label](const WebViewNotice& notice) { on_web_view_notice(label, notice); });
    if (!native) return std::unexpected(native.error());
    // The check and the evaluator's entry refer to the native view itself. Moving its unique_ptr
    // into the ShellWebView leaves the view at the same address, so both stay valid.
    auto leave = std::make_unique<PageLeaveCheck>(platform_, **native);
    PageEvaluator::Entry evaluable = pages_.enter(label, **native);
    window.attach_web_view(std::make_unique<ShellWebView>(
        ShellWebView{label, std::move(*native), std::move(wired->state), std::move(leave), std::move(evaluable)}));
    deliver(lifecycle_event::WebViewCreated{label});
    return {};
}

void Shell::on_window_notice(const std::string& label, const WindowNotice& notice)
{
    auto found = windows_.find(label);
    if (found == windows_.end()) return;
    ShellWindow& window = *found->second;

    if (std::holds_alternative<window_notice::CloseAsked>(notice)) {
        ask_before_leaving(label, AfterLeave::CloseWindow);
        return;
    }
    if (std::holds_alternative<window_notice::Destroyed>(notice)) {
        // This erases the entry, so the window reference above must not be used afterwards.
        on_window_destroyed(label);
        return;
    }
    if (auto event = window.translate(notice)) deliver(lifecycle_event::WindowChanged{label, std::move(*event)});
}

void Shell::raise_close_request(const std::string& label)
{
    // An observer has to prevent the close before deliver returns, as the channel is read once,
    // right after. Leaving the page was already agreed by then; this is a second, separate chance
    // to keep the window.
    auto channel = std::make_shared<PreventChannel>();
    deliver(lifecycle_event::WindowChanged{label, window_event::CloseRequest{channel}});
    if (channel->prevented()) return;
    // Queued behind whatever the request sent to pages, so that a page
    // listener still receives the close request before its view goes.
    platform_.post_to_main([this, label] {
        // Looked up again because the window can go while the task waits. The close leads to a
        // Destroyed notice, and on_window_destroyed then removes the entry.
        if (auto still = windows_.find(label); still != windows_.end()) still->second->native().close();
    });
}

void Shell::ask_before_leaving(const std::string& label, AfterLeave after)
{
    // One entry for each label, made before the page is asked because the answer can come within
    // ask(). A Quit replaces a waiting CloseWindow, so the answer then continues the Quit and
    // raises no close request; a CloseWindow never replaces a Quit.
    auto [open, fresh] = after_leave_.try_emplace(label, after);
    if (!fresh) {
        // The open question stands; a Quit now also waits for its answer.
        if (after == AfterLeave::Quit) open->second = after;
        return;
    }
    auto found = windows_.find(label);
    ShellWebView* view = found == windows_.end() ? nullptr : found->second->web_view();
    // Without a web view there is no page to object, and PageGone counts as leaving.
    if (!view) return page_answered(label, LeaveAnswer::PageGone);
    view->leave->ask([this, label](LeaveAnswer answer) { page_answered(label, answer); });
}

void Shell::page_answered(const std::string& label, LeaveAnswer answer)
{
    auto open = after_leave_.find(label);
    if (open == after_leave_.end()) return;
    const AfterLeave after = open->second;
    // Erased before acting on the answer, so that a new question for this label starts afresh
    // instead of joining a settled one.
    after_leave_.erase(open);
    switch (after) {
    case AfterLeave::CloseWindow:
        if (leaves(answer)) raise_close_request(label);
        return;
    // One Stayed cancels the whole Quit. With windows a, b and c, staying in b means c is never
    // asked, and a is still open because Quit closes no window while it asks.
    case AfterLeave::Quit:
        if (leaves(answer))
            quit_next();
        else
            quit_queue_.reset();
        return;
    }
}

void Shell::on_leave_notice(const std::string& label, const LeaveNotice& notice)
{
    auto found = windows_.find(label);
    if (found == windows_.end() || !found->second->web_view()) return;
    // The engine draws its question in the window that asks, which must not
    // stay hidden under another; a page that asks unbidden gets nothing.
    if (std::holds_alternative<leave_notice::DialogShown>(notice) && after_leave_.contains(label))
        found->second->native().present();
    // The notice can settle the question, in which case page_answered runs before this call
    // returns.
    found->second->web_view()->leave->on_notice(notice);
}

void Shell::on_quit_requested()
{
    // A Quit under way has its questions open already.
    if (quit_queue_) return;
    const std::vector<std::string> labels = window_labels();
    // A snapshot: windows opened after this are not asked. A queue that is present, even an empty
    // one, marks a Quit under way.
    quit_queue_.emplace(labels.begin(), labels.end());
    quit_next();
}

void Shell::quit_next()
{
    if (!quit_queue_) return;
    while (!quit_queue_->empty()) {
        const std::string label = std::move(quit_queue_->front());
        quit_queue_->pop_front();
        // The window may have closed since the snapshot was taken.
        if (!windows_.contains(label)) continue;
        // Pages are asked one at a time; page_answered or on_window_destroyed continues the queue.
        // The answer can arrive inside this call and enter quit_next again, so the label is taken
        // off first and nothing follows but the return.
        ask_before_leaving(label, AfterLeave::Quit);
        return;
    }
    quit_queue_.reset();
    // No close request and no last-window notice: Quit ends the run as it is.
    platform_.quit(0);
}

void Shell::on_window_destroyed(const std::string& label)
{
    // Sent before the erase, so observers still find the window listed.
    deliver(lifecycle_event::WindowChanged{label, window_event::WindowDestroyed{}});
    // A window that goes while asked answers no more; a Quit waiting for it goes on.
    if (auto open = after_leave_.extract(label); open && open.mapped() == AfterLeave::Quit) quit_next();
    // The label may belong to the notice callback of the window erased here, so nothing below uses
    // it.
    if (windows_.erase(label) == 0) return;
    if (!windows_.empty()) return;

    // With no window left the run ends with code 0, unless an observer prevents it during deliver.
    auto channel = std::make_shared<PreventChannel>();
    deliver(lifecycle_event::LastWindowClosed{std::nullopt, channel});
    if (!channel->prevented()) platform_.quit(0);
}

void Shell::on_web_view_notice(const std::string& label, const WebViewNotice& notice)
{
    // Passed on without a lookup in windows_, so a notice raised while the view is still being
    // created reaches observers before WebViewCreated.
    deliver(lifecycle_event::WebViewChanged{label, notice});
}

} // namespace norvak::shell
