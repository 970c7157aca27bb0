#pragma once

#include "invocation.hpp"

#include "app/error.hpp"
#include "shell/http.hpp"

namespace norvak::bridge {

// Builds the invocation a POST to the invocation scheme carries, testing
// command, content type, key, origin, both callback ids and body in that
// order. The error's message is the first failing test's text, which the
// page receives as the body of a 500 answer.
[[nodiscard]] Result<InvocationRequest> parse_scheme_request(shell::HttpRequest request);

} // namespace norvak::bridge
