/*
 * Checks that a byte string is well-formed UTF-8 in one forward pass, a whole sequence at a time,
 * and stops at the first one that breaks the rules.
 */
#include "utf8.hpp"

#include <cstdint>

namespace norvak::bridge {

bool is_valid_utf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<std::uint8_t>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // The first continuation byte's range rules out overlong forms,
        // surrogates and code points above U+10FFFF.
        std::uint8_t low = 0x80, high = 0xbf;
        // 0xc0 and 0xc1 could only start overlong forms, so they are refused below, like stray
        // continuation bytes.
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead == 0xe0)
            length = 3, low = 0xa0;
        else if (lead == 0xed)
            length = 3, high = 0x9f;
        else if (lead >= 0xe1 && lead <= 0xef)
            length = 3;
        else if (lead == 0xf0)
            length = 4, low = 0x90;
        else if (lead >= 0xf1 && lead <= 0xf3)
            length = 4;
        else if (lead == 0xf4)
            length = 4, high = 0x8f;
        else
            return false;
        // Keeps the loop inside the text; i is below the size here, so the subtraction cannot
        // wrap.
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto byte = static_cast<std::uint8_t>(text[i + k]);
            if (byte < low || byte > high) return false;
            low = 0x80, high = 0xbf;
        }
        i += length;
    }
    return true;
}

} // namespace norvak::bridge
