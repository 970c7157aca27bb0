#pragma once

#include "base/error.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <variant>

namespace norvak::bridge {

enum class TargetKind { Any, AnyLabel, App, Window, Webview, WebviewWindow };

// Which receivers an emission is meant for, or which emissions a listener
// wants. The label is empty for Any and App.
struct ListenerTarget {
    TargetKind kind = TargetKind::Any;
    std::string label;
    friend bool operator==(const ListenerTarget&, const ListenerTarget&) = default;
};

// Reads {"kind": …, "label": …}; the error's message is the reader's text.
[[nodiscard]] Result<ListenerTarget> parse_listener_target(const nlohmann::json& value);

// The JSON form, "label" only for the labelled kinds.
[[nodiscard]] nlohmann::json listener_target_json(const ListenerTarget& target);

// The emission rule of one window's own events (resize to theme-changed):
// unlike an AnyLabel emission it passes by AnyLabel and Webview listeners.
struct WindowEventsOf {
    std::string label;
};

// Who one emission is for: a target as emit_to names it, or a window's own events.
using EmissionTarget = std::variant<ListenerTarget, WindowEventsOf>;

// Whether the emission reaches a listener with that target; a listener with
// target Any is reached by everything.
[[nodiscard]] bool reaches(const EmissionTarget& emission, const ListenerTarget& listener);

} // namespace norvak::bridge
