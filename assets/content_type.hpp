#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace norvak::assets {

// The type named by the text after the last "." of the path (the whole path
// when it has none), compared with exact letter case; "text/html" for any
// suffix the table does not list.
[[nodiscard]] std::string_view suffix_content_type(std::string_view request_path);

// The type a local answer carries: sniffed from the bytes, which wins over
// the suffix, except that a path ending in ".svg" is never sniffed.
[[nodiscard]] std::string_view choose_content_type(std::string_view request_path, std::span<const std::uint8_t> bytes);

} // namespace norvak::assets
