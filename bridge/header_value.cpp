#include "header_value.hpp"

#include <algorithm>
#include <charconv>

namespace norvak::bridge {

bool is_visible_ascii(std::string_view value)
{
    return std::ranges::all_of(value, [](unsigned char c) { return c == '\t' || (c >= 0x20 && c < 0x7f); });
}

std::optional<std::uint32_t> parse_header_u32(std::string_view value)
{
    if (value.starts_with('+')) value.remove_prefix(1);
    std::uint32_t number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars takes no sign of its own, so "+-1" and "++1" fail here too.
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return number;
}

} // namespace norvak::bridge
