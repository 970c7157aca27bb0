/*
 * Makes sure each request's deliver function is called once at most, and that a responder
 * destroyed or overwritten while still holding one calls it first. Every path ends in finish,
 * which empties deliver_ before calling it.
 */
#include "scheme_responder.hpp"

namespace norvak::shell {
namespace {

HttpResponse unanswered()
{
    return text_response(500, "request dropped without an answer");
}

} // namespace

SchemeResponder& SchemeResponder::operator=(SchemeResponder&& other) noexcept
{
    // Assigning over a responder first answers the request it held; self-assignment must not
    // trigger that.
    if (this != &other) {
        answer_if_unanswered();
        deliver_ = std::exchange(other.deliver_, nullptr);
        fallback_ = std::exchange(other.fallback_, std::nullopt);
    }
    return *this;
}

SchemeResponder::~SchemeResponder()
{
    answer_if_unanswered();
}

void SchemeResponder::respond(HttpResponse response) &&
{
    finish(std::move(response));
}

void SchemeResponder::drop() &&
{
    finish(std::nullopt);
}

// Most responders are moved from or have answered: they build no answer.
void SchemeResponder::answer_if_unanswered()
{
    // A fallback alone sends nothing: only a held deliver_ marks an open request.
    if (deliver_) finish(fallback_ ? std::move(*fallback_) : unanswered());
}

void SchemeResponder::finish(std::optional<HttpResponse> response)
{
    if (auto deliver = std::exchange(deliver_, nullptr)) deliver(std::move(response));
}

} // namespace norvak::shell
