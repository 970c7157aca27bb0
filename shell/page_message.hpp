#pragma once

#include "shell/page_id.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace norvak::shell {

// The name of the native message handler the shell's relay script posts
// to: the engine's handler registration, its signal and the relay's
// `window.webkit.messageHandlers` member all use it.
inline constexpr std::string_view kMessageHandlerName = "ipc";

// Why the page side of the channel refused a message before it crossed,
// and the names its relay sends for each.
enum class MessageRefusal { None, TooLarge, TooManyInFlight };
inline constexpr std::string_view kRefusedTooLarge = "tooLarge";
inline constexpr std::string_view kRefusedInFlight = "inFlight";

// The refusal the relay named; absent for a name it never sends.
[[nodiscard]] std::optional<MessageRefusal> decode_refusal(std::string_view name);

// A message a page posted to the invocation channel, from page `page` of the
// view. The body is absent when the page posted something other than a
// string, or a message that was refused, which `refusal` tells; the frame
// URL is absent when the engine reported none.
struct PageMessage {
    std::optional<std::string> body;
    std::optional<std::string> frame_url;
    MessageRefusal refusal = MessageRefusal::None;
    PageId page = 0;
};

} // namespace norvak::shell
