#pragma once

#include <string>
#include <string_view>

namespace norvak {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// The bytes read as UTF-8, each maximal invalid subsequence replaced by one
// U+FFFD (the Unicode Standard's recommended practice).
[[nodiscard]] std::string utf8_repair(std::string_view bytes);

// The longest start of the text that is at most max_bytes long and ends
// where a character begins, so that a well-formed text stays well formed.
[[nodiscard]] std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

} // namespace norvak
