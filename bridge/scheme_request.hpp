#pragma once

#include "invocation.hpp"

#include "base/error.hpp"
#include "base/http.hpp"

#include <string>

namespace norvak::bridge {

// What a POST to the invocation scheme carries in its URL and headers: the
// invocation without its body, and the content type that body is read by.
struct SchemeHead {
    InvocationRequest request;
    std::string content_type;
};

// Tests command, content type, key, origin and both callback ids in that
// order. The error's message is the first failing test's text, which the
// page receives as the body of a 500 answer. The body is not needed: it is
// read only once the key has been checked.
[[nodiscard]] Result<SchemeHead> parse_scheme_head(HttpRequest request);

// Completes the invocation with its body, by the head's content type; the
// error's message is the page's answer as above.
[[nodiscard]] Result<InvocationRequest> add_scheme_body(SchemeHead head, Bytes body);

} // namespace norvak::bridge
