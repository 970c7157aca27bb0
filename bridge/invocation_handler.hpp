#pragma once

#include "command_registry.hpp"
#include "dispatch.hpp"
#include "invocation_message.hpp"
#include "page_channel.hpp"

#include "base/invocation_key.hpp"
#include "config/config.hpp"
#include "shell/page_message.hpp"
#include "shell/scheme_call.hpp"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace norvak::bridge {

// The native end of both invocation transports of one web view. Its calls
// come on the main thread; a large invocation is parsed and dispatched on a
// worker. Answers may come later from any thread and reach the page through
// the responder or the page channel. Held by shared_ptr (create()): work
// still under way when the web view goes keeps it alive, and a body read
// after that finds it gone.
class InvocationHandler : public std::enable_shared_from_this<InvocationHandler> {
public:
    // Runs a task on a worker thread; may drop it at shutdown.
    using Offload = std::function<void(std::function<void()>)>;

    // The key, the bundle and the registry stay alive for the run.
    [[nodiscard]] static std::shared_ptr<InvocationHandler> create(const InvocationKey& key, const ConfigBundle& bundle,
                                                                   const CommandRegistry& commands,
                                                                   std::string window_label, std::string webview_label,
                                                                   std::shared_ptr<PageChannel> page, Offload offload);

    // The "ipc" scheme: every request gets one answer, except one with a
    // wrong key, which is dropped unanswered with its body unread.
    void handle_scheme_request(shell::SchemeCall call) const;

    // The "ipc" message channel: answers by evaluating runCallback in the
    // page it came from.
    void handle_message(shell::PageMessage message) const;

    // Invocations of up to this many bytes are handled where they arrive,
    // which costs a few microseconds; larger ones go to a worker, so that no
    // page can hold up the main loop with a big payload.
    static constexpr std::size_t kInlineBytes = std::size_t{64} * 1024;

private:
    InvocationHandler(const InvocationKey& key, const ConfigBundle& bundle, const CommandRegistry& commands,
                      std::string window_label, std::string webview_label, std::shared_ptr<PageChannel> page,
                      Offload offload);

    // The key check: false, after one diagnostic line, when the request must
    // be dropped unanswered.
    [[nodiscard]] bool admits(std::string_view key) const;
    // What work waiting for a worker counts against: a scheme body against
    // the page's bound of bytes in flight; a channel message against the
    // relay's window, which the relay keeps to, since each message's
    // receipt is held until its work is done. So a page's bodies never
    // crowd out its messages, which could not be answered when refused.
    enum class Waiting { SchemeBody, ChannelMessage };
    // Runs the work of `bytes` bytes here or on a worker; false, and nothing
    // run, when work waiting for a worker does not fit its bound.
    [[nodiscard]] bool run(std::size_t bytes, Waiting kind, std::function<void()> work) const;
    void dispatch_request(InvocationRequest request, ResultCallback respond) const;
    void answer_message(shell::PageId page, InvocationRequest request) const;
    // A message that could not be read fails its invocation when it holds
    // the key and names its ids; without them it can only be shown in the
    // page's console.
    void refuse_message(shell::PageId page, const MessageError& error) const;

    const InvocationKey& key_;
    const ConfigBundle& bundle_;
    const CommandRegistry& commands_;
    std::string window_label_;
    std::string webview_label_;
    std::shared_ptr<PageChannel> page_;
    Offload offload_;
    mutable std::atomic<std::size_t> waiting_body_bytes_{0};
    mutable std::atomic<std::size_t> waiting_message_bytes_{0};
};

} // namespace norvak::bridge
