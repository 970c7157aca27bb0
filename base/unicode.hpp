#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norvak {

// A letter or a number of any script: a code point with the Unicode
// Alphabetic property (letters, and the marks and letter numbers that spell
// words, such as Devanagari vowel signs) or of a number category (Nd, Nl, No).
[[nodiscard]] bool is_alphanumeric(char32_t code_point);

// The first max_characters characters of a UTF-8 text in the form that
// matching ignores case and compatibility differences in (Unicode's
// NFKC_Casefold: "Ä", "ä" and "a\u0308" alike; full-width "Ａ" as "a").
// Ill-formed bytes count as U+FFFD.
[[nodiscard]] std::string search_folded(std::string_view text, std::size_t max_characters);

} // namespace norvak
