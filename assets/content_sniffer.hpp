#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace norvak::assets {

// The content type the leading bytes reveal: the magic numbers of common
// binary kinds first, then the html, xml and shell-script tests. Absent when
// no kind matches.
[[nodiscard]] std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes);

} // namespace norvak::assets
