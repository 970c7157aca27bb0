#pragma once

#include "invocation.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace norvak::bridge {

// Where the answer to a channel message goes, and the key that decides
// whether it may have one.
struct MessageAddress {
    CallbackId success_id = 0;
    CallbackId failure_id = 0;
    std::string key;
    std::optional<std::string> page_mark;
};

// Why a message could not be taken: the text the page is shown, and the
// message's address when its ids and key could be read all the same (before
// the fault of a text that is not JSON, or beside a member that is wrong),
// so that the invocation can be failed with that text.
struct MessageError {
    std::string text;
    std::optional<MessageAddress> address;
};

// Reads the JSON text of an invocation message posted to the message
// channel, at most kMaxChannelMessageBytes of it; the frame's URL becomes
// the origin.
[[nodiscard]] std::expected<InvocationRequest, MessageError> parse_invocation_message(std::string_view text,
                                                                                      Url frame_url);

// The script that shows a message's error in the page's console.
[[nodiscard]] std::string console_error_script(std::string_view text);

} // namespace norvak::bridge
