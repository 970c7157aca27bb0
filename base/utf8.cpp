#include "utf8.hpp"

#include <cstdint>
#include <optional>

namespace norvak {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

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

// How many bytes of the sequence starting at `at` are well formed.
std::size_t valid_prefix(std::string_view bytes, std::size_t at, const SequenceShape& shape)
{
    std::size_t valid = 1;
    while (valid < shape.length && at + valid < bytes.size()) {
        auto byte = static_cast<std::uint8_t>(bytes[at + valid]);
        std::uint8_t low = valid == 1 ? shape.second_low : 0x80;
        std::uint8_t high = valid == 1 ? shape.second_high : 0xBF;
        if (byte < low || byte > high) break;
        ++valid;
    }
    return valid;
}

} // namespace

bool is_valid_utf8(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        auto shape = shape_of(static_cast<std::uint8_t>(bytes[at]));
        if (!shape || valid_prefix(bytes, at, *shape) != shape->length) return false;
        at += shape->length;
    }
    return true;
}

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
        const std::size_t valid = valid_prefix(bytes, at, *shape);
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

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes)
{
    if (text.size() <= max_bytes) return text;
    // Back off over continuation bytes to the start of the cut character.
    std::size_t end = max_bytes;
    while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace norvak
