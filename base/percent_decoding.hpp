#pragma once

#include <string>
#include <string_view>

namespace norvak {

// Replaces every "%" followed by two hex digits with the byte they name;
// any other "%" stays as it is. The bytes are then read as UTF-8 with each
// invalid sequence replaced by U+FFFD, so the result is always valid UTF-8.
[[nodiscard]] std::string percent_decode_lossy(std::string_view text);

} // namespace norvak
