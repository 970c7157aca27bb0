/*
 * Checks that cutting text to a byte limit keeps as many whole characters as fit, so that the
 * prefix remains valid UTF-8.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>

namespace norvak {
namespace {

TEST(Utf8Prefix, EndsWhereACharacterBegins)
{
    struct Case {
        std::string_view text;
        std::size_t max_bytes;
        std::string_view prefix;
    };
    // "é" is two bytes, "€" three, "😀" four.
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 3, "abc"},
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"a\xC3\xA9", 2, "a"},
        {"a\xC3\xA9", 3, "a\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 4, "\xE2\x82\xAC"},
        {"\xE2\x82\xAC", 2, ""},
        {"x\xF0\x9F\x98\x80y", 4, "x"},
        {"x\xF0\x9F\x98\x80y", 5, "x\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        // Two euro signs take six bytes. Limits of 4 and 5 both fall inside the second, so the cut
        // moves back to byte 3.
        const std::string_view prefix = utf8_prefix(c.text, c.max_bytes);
        EXPECT_EQ(prefix, c.prefix) << c.text << " in " << c.max_bytes;
        EXPECT_TRUE(is_valid_utf8(prefix));
    }
}

} // namespace
} // namespace norvak
