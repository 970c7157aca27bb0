// Input: a request path line, then "name: value" header lines, a blank line
// and the body. Every request must end in exactly one answer or one drop,
// every answer must be readable from any origin, and only a request with the
// run's key has its body read.
#include "fuzz_support.hpp"

using namespace norvak;
using namespace norvak::bridge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::HandlerEnvironment environment;
    std::string input = fuzz::with_key(std::string(reinterpret_cast<const char*>(data), size), environment.key.text());

    HttpRequest request;
    std::size_t line_end = input.find('\n');
    std::string_view first = std::string_view(input).substr(0, line_end);
    request.method = first.starts_with('O') ? "OPTIONS" : first.starts_with('G') ? "GET" : "POST";
    bool preflight = request.method == "OPTIONS";
    request.url = "ipc://localhost/" + std::string(first.substr(first.empty() ? 0 : 1));
    std::size_t at = line_end == std::string::npos ? input.size() : line_end + 1;
    while (at < input.size()) {
        std::size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        std::string_view line = std::string_view(input).substr(at, end - at);
        at = end + 1;
        if (line.empty()) break;
        auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view value = line.substr(colon + 1);
        if (value.starts_with(' ')) value.remove_prefix(1);
        request.headers.append(std::string(line.substr(0, colon)), std::string(value));
    }
    Bytes body;
    if (at < input.size()) body.assign(input.begin() + static_cast<std::ptrdiff_t>(at), input.end());
    const bool has_key = request.headers.find("Shell-Invoke-Key") == environment.key.text();

    int deliveries = 0;
    bool body_read = false;
    std::optional<HttpResponse> answer;
    shell::RequestBody readable([&, body = std::move(body)](shell::RequestBody::Done done) mutable {
        body_read = true;
        done(std::move(body));
    });
    environment.handler->handle_scheme_request({std::move(request), std::move(readable),
                                                shell::SchemeResponder([&](auto response) {
                                                    ++deliveries;
                                                    answer = std::move(response);
                                                }),
                                                1});
    fuzz::require(deliveries == 1);
    // No body is read for a request without the run's key.
    fuzz::require(has_key || !body_read);
    if (answer) {
        fuzz::require(answer->headers.find("Access-Control-Allow-Origin") == "*");
        fuzz::require(answer->headers.find("Access-Control-Expose-Headers") == "Shell-Response");
        bool dispatched = answer->status == 200 && !preflight;
        fuzz::require(answer->headers.find("Shell-Response").has_value() == dispatched);
    }
    return 0;
}
