#pragma once

#include "event_delivery.hpp"
#include "event_registry.hpp"

#include "shell/lifecycle.hpp"

namespace norvak::bridge {

// Turns the shell's window and web view happenings into page events, and
// lets page listeners hold a window open when it is asked to close.
class ShellEvents {
public:
    // The registry outlives this object.
    ShellEvents(EventRegistry& registry, EvaluateInWebView evaluate);

    // The shell's observer, on the main thread. For a close request the
    // channel is answered before the event is delivered.
    void on_lifecycle(const shell::ShellLifecycleEvent& event) const;

private:
    void on_window(const std::string& label, const shell::WindowLifecycleEvent& event) const;
    void on_web_view(const std::string& label, const shell::WebViewNotice& notice) const;
    void raise(std::string_view event, const nlohmann::json& payload, const EmissionTarget& target) const;

    EventRegistry& registry_;
    EvaluateInWebView evaluate_;
};

} // namespace norvak::bridge
