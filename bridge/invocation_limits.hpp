#pragma once

#include "base/http.hpp"

#include <cstddef>
#include <string>

namespace norvak::bridge {

// What the bridge takes from a page. An invocation of this system carries a
// command name, two ids and arguments of a few hundred bytes; the bounds
// leave room for real arguments (a document to print, a file's bytes) while
// keeping what any page can make the shell copy, parse and hold small.

// A request body of the invocation scheme, raw or JSON.
inline constexpr std::size_t kMaxBodyBytes = kMaxRequestBodyBytes;
// A message of the channel, the fallback transport. The main thread copies
// each one out of the engine, so it is held to what takes well under a
// millisecond to copy.
inline constexpr std::size_t kMaxChannelMessageBytes = std::size_t{1} << 20;
// The bytes of one page's invocations on their way at once, over both
// transports: two of the largest bodies. Their parsed values may take
// several times as much.
inline constexpr std::size_t kMaxPageBytesInFlight = 2 * kMaxBodyBytes;
// Of a page's channel messages, what the shell is handed before it has
// taken the earlier ones: the main thread takes every message that has
// arrived in one go, a few milliseconds per MiB. The others wait in the
// page's own process.
inline constexpr std::size_t kChannelWindowBytes = kMaxChannelMessageBytes;
inline constexpr std::size_t kChannelWindowMessages = 16;
// The relay hands over one message even when it alone fills the window.
static_assert(kMaxChannelMessageBytes <= kChannelWindowBytes);
// The URL of the page that sends a channel message, which the shell copies
// with it: as long as a URL the scheme takes.
inline constexpr std::size_t kMaxFrameUrlBytes = kMaxRequestUrlBytes;

// The texts of the refusals these bounds make, and of the page side's
// refusal of a payload JSON cannot carry (a function, a symbol), which
// would otherwise reach the shell as no payload at all.
[[nodiscard]] std::string body_too_large_text();
[[nodiscard]] std::string message_too_large_text();
[[nodiscard]] std::string url_too_long_text();
[[nodiscard]] std::string too_many_in_flight_text();
[[nodiscard]] std::string payload_not_json_text();

} // namespace norvak::bridge
