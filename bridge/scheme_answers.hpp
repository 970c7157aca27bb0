#pragma once

#include "invocation.hpp"

#include "base/http.hpp"

#include <string_view>

namespace norvak::bridge {

// Every answer of the invocation scheme lets a page of any origin read it.

// The answer to a preflight request.
[[nodiscard]] HttpResponse preflight_answer();
// 405 for a method other than POST and OPTIONS.
[[nodiscard]] HttpResponse method_not_allowed_answer();
// 500 with the text of a request that could not be read, or of a web view
// that is gone.
[[nodiscard]] HttpResponse request_error_answer(std::string_view text);
[[nodiscard]] HttpResponse webview_gone_answer();
// The answer to an invocation that was dropped without one.
[[nodiscard]] HttpResponse unanswered_answer();
// 200 with a dispatched invocation's result, marked ok or error.
[[nodiscard]] HttpResponse result_answer(const InvocationResult& result);

} // namespace norvak::bridge
