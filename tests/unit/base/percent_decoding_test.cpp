#include "base/percent_decoding.hpp"
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

namespace norvak {
namespace {

struct Case {
    std::string_view input;
    std::string_view expected;
};

TEST(PercentDecoding, DecodesEscapesAndRepairsTheBytes)
{
    for (const Case& c : std::initializer_list<Case>{
             {"a%20b", "a b"},
             {"%41%62%2F", "Ab/"},
             {"%e2%82%ac", "\u20AC"},
             {"%F0%9F%98%80", "\U0001F600"},
             {"caf\u00E9", "caf\u00E9"},
             // Escapes that are not two hex digits stay as written.
             {"%", "%"},
             {"%4", "%4"},
             {"a%zz", "a%zz"},
             {"%%41", "%A"},
             {"%2", "%2"},
             // Invalid bytes become U+FFFD.
             {"%FF", "\uFFFD"},
             {"a%FFb", "a\uFFFDb"},
         }) {
        EXPECT_EQ(percent_decode_lossy(c.input), c.expected) << c.input;
    }
}

TEST(Utf8Repair, ReplacesEachMaximalInvalidSubpartOnce)
{
    for (const Case& c : std::initializer_list<Case>{
             {"plain", "plain"},
             {"", ""},
             {"\xE2\x82\xAC", "\u20AC"},
             // A truncated sequence is one replacement; the byte that broke it counts anew.
             {"\xE2\x82", "\uFFFD"},
             {"\xE2\x82\x41", "\uFFFD\x41"},
             {"\xF0\x9F\x98", "\uFFFD"},
             // Lone continuation bytes and bytes no sequence starts with.
             {"\x80\xBF", "\uFFFD\uFFFD"},
             {"\xC0\xAF", "\uFFFD\uFFFD"},
             {"\xF5\x80", "\uFFFD\uFFFD"},
             // Overlong forms, surrogates and code points past U+10FFFF.
             {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},
             {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
             {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
             {"\xF4\x8F\xBF\xBF", "\U0010FFFF"},
             {"\xED\x9F\xBF", "\uD7FF"},
         }) {
        EXPECT_EQ(utf8_repair(c.input), c.expected) << testing::PrintToString(std::string(c.input));
        // Valid text is exactly the text that repair leaves alone.
        EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << testing::PrintToString(std::string(c.input));
    }
}

} // namespace
} // namespace norvak
