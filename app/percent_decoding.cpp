#include "percent_decoding.hpp"

#include <cstdint>
#include <optional>

namespace norvak {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

std::optional<std::uint8_t> hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

struct SequenceShape {
    std::size_t length;
    // The range the second byte must lie in; later bytes are 0x80..0xBF.
    std::uint8_t second_low;
    std::uint8_t second_high;
};

// Lead bytes that no well-formed sequence starts with have no shape. The
// narrowed second-byte ranges exclude overlong forms, surrogates and code
// points above U+10FFFF.
std::optional<SequenceShape> shape_of(std::uint8_t lead)
{
    if (lead < 0x80) return SequenceShape{1, 0, 0};
    if (lead >= 0xC2 && lead <= 0xDF) return SequenceShape{2, 0x80, 0xBF};
    if (lead == 0xE0) return SequenceShape{3, 0xA0, 0xBF};
    if (lead == 0xED) return SequenceShape{3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return SequenceShape{3, 0x80, 0xBF};
    if (lead == 0xF0) return SequenceShape{4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return SequenceShape{4, 0x80, 0xBF};
    if (lead == 0xF4) return SequenceShape{4, 0x80, 0x8F};
    return std::nullopt;
}

} // namespace

std::string utf8_repair(std::string_view bytes)
{
    std::string result;
    result.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        auto shape = shape_of(static_cast<std::uint8_t>(bytes[at]));
        if (!shape) {
            result += kReplacementCharacter;
            ++at;
            continue;
        }
        std::size_t valid = 1;
        while (valid < shape->length && at + valid < bytes.size()) {
            auto byte = static_cast<std::uint8_t>(bytes[at + valid]);
            std::uint8_t low = valid == 1 ? shape->second_low : 0x80;
            std::uint8_t high = valid == 1 ? shape->second_high : 0xBF;
            if (byte < low || byte > high) break;
            ++valid;
        }
        // A truncated sequence is replaced as a whole and the byte that
        // broke it starts the next round.
        if (valid == shape->length)
            result += bytes.substr(at, valid);
        else
            result += kReplacementCharacter;
        at += valid;
    }
    return result;
}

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
