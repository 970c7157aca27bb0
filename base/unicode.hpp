#pragma once

namespace norvak {

// A letter or a number of any script: a code point with the Unicode
// Alphabetic property (letters, and the marks and letter numbers that spell
// words, such as Devanagari vowel signs) or of a number category (Nd, Nl, No).
[[nodiscard]] bool is_alphanumeric(char32_t code_point);

} // namespace norvak
