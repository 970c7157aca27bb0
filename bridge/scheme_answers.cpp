#include "scheme_answers.hpp"

#include "base/overloaded.hpp"
#include "page_json.hpp"

namespace norvak::bridge {
namespace {

HttpHeaders cross_origin_headers()
{
    // Script of another origin can read Shell-Response only because it is exposed here.
    return {{"Access-Control-Allow-Origin", "*"}, {"Access-Control-Expose-Headers", "Shell-Response"}};
}

HttpResponse dispatched(std::string_view outcome, std::string_view content_type, Bytes body)
{
    HttpHeaders headers = cross_origin_headers();
    headers.append("Shell-Response", std::string(outcome));
    headers.append("Content-Type", std::string(content_type));
    return HttpResponse{200, std::move(headers), std::move(body)};
}

Bytes bytes_of(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

HttpResponse json_answer(std::string_view outcome, const nlohmann::json& value)
{
    auto text = to_json_text(value);
    // The passed outcome is not used here: a value that cannot be written turns even an "ok" into
    // an "error", with the message as a JSON string.
    if (!text) return dispatched("error", "application/json", bytes_of(json_string_literal(text.error().message)));
    return dispatched(outcome, "application/json", bytes_of(*text));
}

} // namespace

HttpResponse preflight_answer()
{
    HttpHeaders headers = cross_origin_headers();
    // Without this, a browser would not send custom headers such as Shell-Callback from a page of
    // another origin.
    headers.append("Access-Control-Allow-Headers", "*");
    return HttpResponse{200, std::move(headers), {}};
}

HttpResponse method_not_allowed_answer()
{
    return text_response(405, "only POST and OPTIONS are allowed", cross_origin_headers());
}

HttpResponse request_error_answer(std::string_view text)
{
    return text_response(500, text, cross_origin_headers());
}

HttpResponse webview_gone_answer()
{
    return request_error_answer("failed to acquire webview reference");
}

HttpResponse unanswered_answer()
{
    return request_error_answer("request dropped without an answer");
}

HttpResponse result_answer(const InvocationResult& result)
{
    return std::visit(Overloaded{
                          [](const Succeeded& success) { return json_answer("ok", success.value); },
                          [](const SucceededWithBytes& success) {
                              // The result is const, so its bytes are copied into the response.
                              return dispatched("ok", "application/octet-stream", success.bytes);
                          },
                          [](const Failed& failure) { return json_answer("error", failure.value); },
                      },
                      result);
}

} // namespace norvak::bridge
