/*
 * Decides whether a text may serve as an event name, one code point at a time.
 */
#include "event_name.hpp"

#include "base/utf8.hpp"

#include "base/unicode.hpp"

#include <cstdint>

namespace norvak::bridge {
namespace {

// The code point starting at `at` of well-formed UTF-8, advancing `at` past it.
char32_t decode_next(std::string_view text, std::size_t& at)
{
    auto lead = static_cast<std::uint8_t>(text[at++]);
    if (lead < 0x80) return lead;
    const std::size_t continuations = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
    // The mask keeps the value bits of the lead byte: for C3 A9 (é), one continuation gives the
    // mask 1F and so 3, and then 3 << 6 | 29 makes E9, all in hex.
    char32_t code_point = lead & (0x3f >> continuations);
    for (std::size_t k = 0; k < continuations; ++k)
        code_point = (code_point << 6) | (static_cast<std::uint8_t>(text[at++]) & 0x3f);
    return code_point;
}

} // namespace

bool is_valid_event_name(std::string_view name)
{
    // Has to come first: decode_next() reads continuation bytes without checking for the end of
    // the text.
    if (!is_valid_utf8(name)) return false;
    for (std::size_t at = 0; at < name.size();) {
        const char32_t c = decode_next(name, at);
        if (c == '-' || c == '/' || c == ':' || c == '_') continue;
        if (!is_alphanumeric(c)) return false;
    }
    return true;
}

} // namespace norvak::bridge
