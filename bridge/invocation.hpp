#pragma once

#include "base/http.hpp"
#include "base/url.hpp"
#include "shell/page_id.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace norvak::bridge {

// The id of a one-shot page callback.
using CallbackId = std::uint32_t;

// A body is raw bytes or a JSON value, by the request's content type.
using InvocationBody = std::variant<nlohmann::json, Bytes>;

// One invocation, whichever transport brought it.
struct InvocationRequest {
    std::string command;
    CallbackId success_id = 0;
    CallbackId failure_id = 0;
    Url origin_url;
    InvocationBody body;
    HttpHeaders headers;
    std::string key;
    // The page has given up on the scheme transport; nothing here depends on it.
    bool scheme_transport_blocked = false;
    // The window and web view whose handler received it; set by the dispatch.
    std::string window_label;
    std::string webview_label;
    // The page of that web view it came from; what it makes the page run
    // is dropped once the view shows another.
    shell::PageId page = 0;
    // The mark of the document that sent it over the channel, if it gave
    // one: its answer runs only in that document.
    std::optional<std::string> page_mark;
};

struct Succeeded {
    nlohmann::json value;
};
struct SucceededWithBytes {
    Bytes bytes;
};
struct Failed {
    nlohmann::json value;
};
// What a command, or a refusal, produces.
using InvocationResult = std::variant<Succeeded, SucceededWithBytes, Failed>;

// Every refusal is a failure whose value is a JSON string of its text.
[[nodiscard]] inline InvocationResult refusal(std::string text)
{
    return Failed{nlohmann::json(std::move(text))};
}

// The text of the refusal an invocation gets when its command drops it.
inline constexpr std::string_view kUnansweredText = "the command ended without an answer";

// The one answer to one invocation, over either transport. Move-only;
// answering consumes it, and one destroyed unanswered refuses the
// invocation itself, so that no path can leave a page waiting. It may be
// answered, or destroyed, on any thread.
class ResultCallback {
public:
    using Deliver = std::move_only_function<void(InvocationResult)>;

    explicit ResultCallback(Deliver deliver) : deliver_(std::move(deliver)) {}
    ResultCallback(ResultCallback&& other) noexcept : deliver_(std::exchange(other.deliver_, nullptr)) {}
    ResultCallback& operator=(ResultCallback&& other) noexcept
    {
        if (this != &other) {
            refuse_if_unanswered();
            deliver_ = std::exchange(other.deliver_, nullptr);
        }
        return *this;
    }
    ResultCallback(const ResultCallback&) = delete;
    ResultCallback& operator=(const ResultCallback&) = delete;
    ~ResultCallback() { refuse_if_unanswered(); }

    // Whether it is still to be answered.
    [[nodiscard]] explicit operator bool() const { return static_cast<bool>(deliver_); }

    void respond(InvocationResult result) &&
    {
        if (auto deliver = std::exchange(deliver_, nullptr)) deliver(std::move(result));
    }

private:
    void refuse_if_unanswered()
    {
        if (deliver_) std::move(*this).respond(refusal(std::string(kUnansweredText)));
    }

    Deliver deliver_;
};

} // namespace norvak::bridge
