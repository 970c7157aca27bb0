#pragma once

#include "command_registry.hpp"
#include "dispatch.hpp"
#include "page_channel.hpp"

#include "app/config.hpp"
#include "app/invocation_key.hpp"
#include "shell/platform.hpp"
#include "shell/scheme_responder.hpp"

#include <memory>
#include <optional>
#include <string>

namespace norvak::bridge {

// The native end of both invocation transports of one web view. Safe to call
// from several threads at once: it keeps no state of its own. Answers may
// come later from any thread and reach the page through the responder or the
// page channel, never through this object.
class InvocationHandler {
public:
    // The key, the bundle and the registry stay alive for the run.
    InvocationHandler(const InvocationKey& key, const ConfigBundle& bundle, const CommandRegistry& commands,
                      std::string window_label, std::string webview_label, std::shared_ptr<PageChannel> page);

    // The "ipc" scheme: every request gets one answer, except one with a
    // wrong key, which is dropped unanswered.
    void handle_scheme_request(shell::HttpRequest request, shell::SchemeResponder responder) const;

    // The "ipc" message channel: answers by evaluating runCallback in the
    // page.
    void handle_message(shell::PageMessage message) const;

private:
    // The key check: false, after one diagnostic line, when the request must
    // be dropped unanswered.
    [[nodiscard]] bool admits(const InvocationRequest& request) const;
    [[nodiscard]] DispatchContext dispatch_context() const;

    const InvocationKey& key_;
    const ConfigBundle& bundle_;
    const CommandRegistry& commands_;
    std::string window_label_;
    std::string webview_label_;
    std::shared_ptr<PageChannel> page_;
};

} // namespace norvak::bridge
