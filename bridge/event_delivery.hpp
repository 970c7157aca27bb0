#pragma once

#include "event_registry.hpp"

#include "base/error.hpp"
#include "shell/page_id.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace norvak::bridge {

// Runs a script in the web view with that label on the main thread, if it
// still shows that page; callable from any thread, and harmless when the
// web view is gone.
using EvaluateInWebView = std::function<void(std::string label, shell::PageId page, std::string script)>;

// Delivers one emission: a delivery call in every web view that holds a
// listener of the event, then the matching native listeners. A payload that
// cannot be written as JSON fails the emission before anything is delivered.
[[nodiscard]] Result<void> deliver_event(const EventRegistry& registry, const EvaluateInWebView& evaluate,
                                         std::string_view event, const nlohmann::json& payload,
                                         const EmissionTarget& target);

} // namespace norvak::bridge
