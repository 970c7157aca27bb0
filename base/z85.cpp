/*
 * Writes bytes as Z85 text, one four-byte word at a time.
 */
#include "z85.hpp"

namespace norvak {

std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() % 4 != 0) return std::nullopt;
    std::string text;
    text.reserve(bytes.size() / 4 * 5);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t word = std::uint32_t(bytes[i]) << 24 | std::uint32_t(bytes[i + 1]) << 16 |
                             std::uint32_t(bytes[i + 2]) << 8 | std::uint32_t(bytes[i + 3]);
        char digits[5];
        // Remainders yield the least significant digit first, so the array is filled from the
        // back. Five digits are enough because 85^5 is 4437053125, just above 2^32.
        for (int d = 4; d >= 0; --d) {
            digits[d] = kZ85Alphabet[word % 85];
            word /= 85;
        }
        text.append(digits, 5);
    }
    return text;
}

} // namespace norvak
