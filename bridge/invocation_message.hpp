#pragma once

#include "invocation.hpp"

#include "base/error.hpp"

#include <string>
#include <string_view>

namespace norvak::bridge {

// Reads the JSON text of an invocation message posted to the message
// channel; the frame's URL becomes the origin. The error's message is the
// text the page's console shows.
[[nodiscard]] Result<InvocationRequest> parse_invocation_message(std::string_view text, Url frame_url);

// The script that shows a message's error in the page's console.
[[nodiscard]] std::string console_error_script(std::string_view text);

} // namespace norvak::bridge
