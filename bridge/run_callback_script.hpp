#pragma once

#include "invocation.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace norvak::bridge {

// JSON text longer than this is handed to the page through JSON.parse,
// which reads large values faster than the script parser does.
inline constexpr std::size_t kLiteralDataLimit = 10'240;
// From this length on the wrapped form no longer fits the engine's strings.
inline constexpr std::size_t kWrappedDataLimit = 1'073'741'822;

// The script text that hands JSON text to a page as a value: the text
// itself, or JSON.parse of it when it is large or holds a "__proto__" key
// (a literal would set the prototype instead of an own key).
[[nodiscard]] std::string callback_data(std::string json_text);

// The length of JSON.parse('…') around the text, escapes included.
[[nodiscard]] std::size_t wrapped_length(std::string_view json_text);

// The script made to run only in the document with that mark, when one is
// given: the mark is compared first, by reading members the page cannot
// replace, before anything else of the script is evaluated.
[[nodiscard]] std::string only_in_document(std::string script, const std::optional<std::string>& page_mark);

// The script that answers an invocation sent over the message channel:
// runCallback with the success or failure id and the result's data. A value
// that cannot be written as JSON reaches the failure id as the writer's
// error text. With the mark of the document that asked, the call runs only
// in that document.
[[nodiscard]] std::string run_callback_script(CallbackId success_id, CallbackId failure_id,
                                              const InvocationResult& result,
                                              const std::optional<std::string>& page_mark = std::nullopt);

} // namespace norvak::bridge
