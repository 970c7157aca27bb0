#pragma once

#include "base/http.hpp"

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace norvak::shell {

// The one answer to one custom-scheme request. Move-only; answering consumes
// it, and a responder dropped without an answer answers 500 itself, so that
// no path can leave the engine waiting. Safe to use from any thread: the
// platform's deliver function carries the answer to the main thread.
class SchemeResponder {
public:
    // An absent response fails the request as a network error.
    using Deliver = std::function<void(std::optional<HttpResponse>)>;

    explicit SchemeResponder(Deliver deliver) : deliver_(std::move(deliver)) {}
    SchemeResponder(SchemeResponder&& other) noexcept
        : deliver_(std::exchange(other.deliver_, nullptr)), fallback_(std::exchange(other.fallback_, std::nullopt))
    {
    }
    SchemeResponder& operator=(SchemeResponder&& other) noexcept;
    SchemeResponder(const SchemeResponder&) = delete;
    SchemeResponder& operator=(const SchemeResponder&) = delete;
    ~SchemeResponder();

    void respond(HttpResponse response) &&;
    // Ends the request without any HTTP answer: the page's fetch fails and
    // learns nothing.
    void drop() &&;
    // The answer given instead of the plain 500 if this responder is
    // dropped unanswered: a scheme whose every answer carries certain
    // headers gives one with them.
    void fall_back_to(HttpResponse response) { fallback_ = std::move(response); }

private:
    void answer_if_unanswered();
    void finish(std::optional<HttpResponse> response);

    Deliver deliver_;
    std::optional<HttpResponse> fallback_;
};

} // namespace norvak::shell
