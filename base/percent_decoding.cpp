/*
 * Decodes percent escapes in one pass over the text and repairs the resulting bytes as UTF-8 at
 * the end, since one character may be spread over several escapes.
 */
#include "percent_decoding.hpp"

#include "utf8.hpp"

#include <cstdint>
#include <optional>

namespace norvak {
namespace {

std::optional<std::uint8_t> hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

} // namespace

std::string percent_decode_lossy(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::optional<std::uint8_t> high, low;
        if (text[at] == '%' && at + 2 < text.size()) {
            high = hex_value(text[at + 1]);
            low = hex_value(text[at + 2]);
        }
        // Both digits must be valid, otherwise only the "%" is copied and the next characters are
        // read afresh: "%4%41" becomes "%4A". Decoded bytes are not decoded again, so "%2541"
        // gives "%41".
        if (high && low) {
            bytes += static_cast<char>(*high << 4 | *low);
            at += 2;
        } else {
            bytes += text[at];
        }
    }
    return utf8_repair(bytes);
}

} // namespace norvak
