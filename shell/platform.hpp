#pragma once

// The one seam between the shell and the operating system. The GTK +
// WebKitGTK implementation lives in shell/gtk; tests use a fake. Everything
// here is called on the main thread unless its comment says otherwise.

#include "base/error.hpp"
#include "shell/page_id.hpp"
#include "shell/page_message.hpp"
#include "shell/renderer_choice.hpp"
#include "shell/scheme_call.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace norvak::shell {

struct ApplicationMenu;
struct AboutInfo;

enum class Appearance { Light, Dark };

// A rectangle in logical points, top-left origin.
struct LogicalRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct DisplayInfo {
    LogicalRect frame;
    LogicalRect work_area;
    double scale = 1.0;
};

// Raw notices of a native window; ShellWindow turns them into lifecycle events.
namespace window_notice {
// The user asked to close (close button, Close Window); the platform has
// already refused the close itself.
struct CloseAsked {};
// The native window is going away; no notice follows.
struct Destroyed {};
// The content (web view) area's size in logical points.
struct Resized {
    double width = 0, height = 0;
};
// The frame's top-left corner in logical points, from the top-left of the main display.
struct Moved {
    double x = 0, y = 0;
};
struct Focus {
    bool focused = false;
};
struct ScaleFactor {
    double scale = 1.0;
};
struct AppearanceChanged {
    Appearance appearance = Appearance::Light;
};
} // namespace window_notice

using WindowNotice =
    std::variant<window_notice::CloseAsked, window_notice::Destroyed, window_notice::Resized, window_notice::Moved,
                 window_notice::Focus, window_notice::ScaleFactor, window_notice::AppearanceChanged>;

struct NativeWindowOptions {
    std::string title;
    double width = 0, height = 0; // content size, logical points
    std::optional<double> min_width, min_height, max_width, max_height;
    std::optional<LogicalRect> position; // frame origin; absent: the window manager places it
    bool resizable = true;
    bool decorated = true;
    bool closable = true;
    bool maximized = false;
    bool fullscreen = false;
};

// A native top-level window. Destroying the object destroys the window
// without any further notice.
class NativeWindow {
public:
    virtual ~NativeWindow() = default;
    // Shows the window; with Focus::Yes it also becomes the active window.
    enum class Focus { No, Yes };
    virtual void show(Focus focus) = 0;
    // Brings the shown window forward: unminimised, above the application's
    // other windows, and with the focus, as far as the desktop allows.
    virtual void present() = 0;
    // Destroys the native window now; the Destroyed notice follows.
    virtual void close() = 0;
    // The factor of the display the window is on; 1 when the system cannot
    // tell (no failure: a window always has some scale).
    [[nodiscard]] virtual double scale_factor() const = 0;
    // Light when the system has no preference.
    [[nodiscard]] virtual Appearance appearance() const = 0;
};

// Raw notices of a web view.
namespace webview_notice {
// A new document was committed; it is page `page` of the view.
struct PageLoadStarted {
    std::string url;
    PageId page = 0;
};
struct PageLoadFinished {
    std::string url;
};
// File drags; positions in logical points, top-left origin of the view.
struct DragEntered {
    std::vector<std::string> paths;
    double x = 0, y = 0;
};
struct DragMoved {
    double x = 0, y = 0;
};
struct Dropped {
    std::vector<std::string> paths;
    double x = 0, y = 0;
};
struct DragLeft {};
} // namespace webview_notice

using WebViewNotice =
    std::variant<webview_notice::PageLoadStarted, webview_notice::PageLoadFinished, webview_notice::DragEntered,
                 webview_notice::DragMoved, webview_notice::Dropped, webview_notice::DragLeft>;

// What the engine reports of the page's answers to a leave question
// (NativeWebView::ask_to_leave).
namespace leave_notice {
// The page lets go: it has no objection, or the user chose to leave. The
// engine reports this too when a page closes itself.
struct Agreed {};
// The page asks for the leave-page dialog, which is shown; the user decides.
struct DialogShown {};
// The page has answered the last question; an Agreed of that answer came first.
struct Answered {};
// The page's web process has ended.
struct ProcessGone {};
} // namespace leave_notice

using LeaveNotice =
    std::variant<leave_notice::Agreed, leave_notice::DialogShown, leave_notice::Answered, leave_notice::ProcessGone>;

struct SchemeRegistration {
    std::string scheme;
    SchemeHandler handler;
};

// What the layers above the shell attach to a web view.
struct WebViewAttachments {
    // Injected at document start into the top frame only, in this order.
    std::vector<std::string> user_scripts;
    // Injected likewise, but into the shell's own script world, where the
    // message handler is; pages and frames cannot reach either.
    std::vector<std::string> isolated_scripts;
    std::vector<SchemeRegistration> schemes;
    std::function<void(PageMessage)> on_message;
    // The origins whose pages may use camera and microphone without a prompt.
    std::vector<std::string> media_capture_origins;
};

struct WebViewOptions {
    std::string label;
    std::string start_url;
    bool incognito = false;
    bool drag_drop_enabled = true;
    bool javascript_disabled = false;
    std::optional<std::string> user_agent;
    WebViewAttachments attached;
    // Receives what the engine reports of leave questions.
    std::function<void(const LeaveNotice&)> on_leave_notice;
    // How the engine draws this view's pages; chosen once for the run.
    HardwareAcceleration hardware_acceleration = HardwareAcceleration::EngineDefault;
};

// A native web view, owned by its window.
class NativeWebView {
public:
    virtual ~NativeWebView() = default;
    // Runs the script in the top frame of the current page.
    virtual void evaluate_script(const std::string& script) = 0;
    // The URL of the current page; empty before the first one.
    [[nodiscard]] virtual std::string current_url() const = 0;
    // The page the view shows now (see PageId).
    [[nodiscard]] virtual PageId current_page() const = 0;
    // Asks the page whether it may be left: its beforeunload runs, and it
    // may ask for the leave-page dialog. The answer arrives on
    // on_leave_notice. Ask nothing more before Answered: the engine takes a
    // second question during that dialog for consent.
    virtual void ask_to_leave() = 0;
    // False when the page's web process has ended or does not respond.
    [[nodiscard]] virtual bool page_can_answer() const = 0;
};

struct ApplicationCallbacks {
    std::function<void()> launch_finished;
    // A second launch while running; the flag tells whether a window is visible.
    std::function<void(bool has_visible_windows)> reopen_requested;
    std::function<void(std::vector<std::string> urls)> urls_opened;
    // The user chose Quit; the shell ends the run once the pages let it.
    std::function<void()> quit_requested;
};

class Platform {
public:
    virtual ~Platform() = default;

    // How the engine will draw every page of the run; before the event loop
    // exists, so that the engine sets up nothing it will not use.
    virtual void prepare_drawing(HardwareAcceleration acceleration) = 0;
    // Creates the application object and its event loop; main thread only.
    [[nodiscard]] virtual Result<void> create_event_loop(ApplicationCallbacks callbacks) = 0;
    // The engine's version text, or absent when no engine is available.
    [[nodiscard]] virtual std::optional<std::string> engine_version() const = 0;
    // What the machine offers the engine to draw with; cheap, no engine work.
    [[nodiscard]] virtual GraphicsProbe probe_graphics() const = 0;
    // The name under which the system runs the application.
    [[nodiscard]] virtual std::string application_name() const = 0;
    // The main display; a zero frame when no display is known.
    [[nodiscard]] virtual DisplayInfo main_display() const = 0;
    // Makes the menu the application's main menu; after create_event_loop.
    // The menu outlives the run. An error means the menu cannot be shown at
    // all, which ends the start.
    [[nodiscard]] virtual Result<void> install_menu(const ApplicationMenu& menu) = 0;
    // Runs the loop until quit(); returns the exit code given to quit().
    [[nodiscard]] virtual int run() = 0;
    // Ends the loop without asking any window; any thread.
    virtual void quit(int exit_code) = 0;

    [[nodiscard]] virtual bool is_main_thread() const = 0;
    // Runs the task on the main thread; callable from any thread.
    virtual void post_to_main(std::function<void()> task) = 0;
    // Runs the task on the main thread once the delay has passed; main thread only.
    virtual void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    // Runs the task on the worker pool; callable from any thread. After
    // stop_workers() the task is destroyed without running.
    virtual void post_to_worker(std::function<void()> task) = 0;
    // Ends the worker pool: tasks not yet started are destroyed without
    // running (a request they held answers as a dropped one does), running
    // ones finish first. What they post to the main thread then never runs.
    // Main thread, once the loop has ended; before anything the tasks use
    // goes away.
    virtual void stop_workers() = 0;

    [[nodiscard]] virtual Result<std::unique_ptr<NativeWindow>>
    create_window(const NativeWindowOptions& options, std::function<void(const WindowNotice&)> on_notice) = 0;
    // Creates the window's web view filling its content area and starts loading.
    [[nodiscard]] virtual Result<std::unique_ptr<NativeWebView>>
    create_web_view(NativeWindow& window, WebViewOptions options,
                    std::function<void(const WebViewNotice&)> on_notice) = 0;
};

} // namespace norvak::shell
