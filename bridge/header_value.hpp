#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace norvak::bridge {

// Tab and the printable ASCII range: the header values the bridge reads as text.
[[nodiscard]] bool is_visible_ascii(std::string_view value);

// A decimal unsigned 32-bit number with an optional leading "+", in visible
// ASCII, and nothing else.
[[nodiscard]] std::optional<std::uint32_t> parse_header_u32(std::string_view value);

} // namespace norvak::bridge
