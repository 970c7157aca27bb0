#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace norvak {

// The 85 characters of ZeroMQ's Z85 encoding, in digit order.
inline constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Z85 text of bytes whose count is a multiple of 4; absent otherwise.
// Each 32-bit big-endian word becomes five characters, most significant first.
[[nodiscard]] std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

} // namespace norvak
