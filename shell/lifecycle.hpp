#pragma once

#include "shell/platform.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace norvak::shell {

// A one-shot answer channel: any receiver may answer prevent; the sender
// reads it once, without waiting.
class PreventChannel {
public:
    void prevent() { prevented_.store(true, std::memory_order_relaxed); }
    [[nodiscard]] bool prevented() const { return prevented_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> prevented_{false};
};

struct PhysicalSize {
    std::uint32_t width = 0, height = 0;
    friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

struct PhysicalPosition {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

// What a window reports, in the order the system raises the notices.
namespace window_event {
struct CloseRequest {
    std::shared_ptr<PreventChannel> channel;
};
struct WindowDestroyed {};
struct SizeChanged {
    PhysicalSize size;
};
struct PositionChanged {
    PhysicalPosition position;
};
struct FocusChanged {
    bool focused = false;
};
struct ScaleChanged {
    double scale = 1.0;
    PhysicalSize size;
};
struct AppearanceChanged {
    Appearance appearance = Appearance::Light;
};
} // namespace window_event

using WindowLifecycleEvent =
    std::variant<window_event::CloseRequest, window_event::WindowDestroyed, window_event::SizeChanged,
                 window_event::PositionChanged, window_event::FocusChanged, window_event::ScaleChanged,
                 window_event::AppearanceChanged>;

// What the event loop reports to the application core, on the main thread.
namespace lifecycle_event {
struct LaunchFinished {};
struct WindowChanged {
    std::string label;
    WindowLifecycleEvent event;
};
struct WebViewChanged {
    std::string label;
    WebViewNotice event;
};
// A window or web view came into being (the window-created and webview-created events).
struct WindowCreated {
    std::string label;
};
struct WebViewCreated {
    std::string label;
};
struct LastWindowClosed {
    std::optional<int> exit_code;
    std::shared_ptr<PreventChannel> channel;
};
struct ReopenRequested {
    bool has_visible_windows = false;
};
struct UrlsOpened {
    std::vector<std::string> urls;
};
struct LoopEnding {};
} // namespace lifecycle_event

using ShellLifecycleEvent =
    std::variant<lifecycle_event::LaunchFinished, lifecycle_event::WindowChanged, lifecycle_event::WebViewChanged,
                 lifecycle_event::WindowCreated, lifecycle_event::WebViewCreated, lifecycle_event::LastWindowClosed,
                 lifecycle_event::ReopenRequested, lifecycle_event::UrlsOpened, lifecycle_event::LoopEnding>;

} // namespace norvak::shell
