/*
 * Checks that version text parses into three numbers and two lists of identifiers, that writing
 * the result gives the same text back, and that malformed text is refused.
 */
#include "base/semver.hpp"

#include <gtest/gtest.h>

namespace norvak {
namespace {

TEST(SemanticVersion, ParsesTheThreeNumbersAndTheOptionalParts)
{
    struct Case {
        std::string_view text;
        SemanticVersion expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"1.8.0", {1, 8, 0, {}, {}}},
             {"0.0.0", {0, 0, 0, {}, {}}},
             {"18446744073709551615.0.1", {18446744073709551615ull, 0, 1, {}, {}}},
             {"1.2.3-beta.1", {1, 2, 3, {"beta", "1"}, {}}},
             {"1.2.3+build.5", {1, 2, 3, {}, {"build", "5"}}},
             {"1.2.3-rc.1+sha.0a1", {1, 2, 3, {"rc", "1"}, {"sha", "0a1"}}},
             {"1.2.3-x-y", {1, 2, 3, {"x-y"}, {}}},
         }) {
        auto parsed = SemanticVersion::parse(c.text);
        // The streamed message is evaluated just when the assertion fails, so error() is not read
        // from a successful parse.
        ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().message;
        EXPECT_EQ(*parsed, c.expected) << c.text;
        EXPECT_EQ(parsed->to_string(), c.text);
    }
}

TEST(SemanticVersion, RefusesMalformedText)
{
    // 18446744073709551615 is the largest unsigned 64-bit value and parses above; one more is
    // refused here.
    for (std::string_view text : {"", "1", "1.8", "1.8.0.0", "01.8.0", "1.8.x", "1..0", "-1.8.0", "1.8.0-", "1.8.0+",
                                  "1.8.0-a..b", "1.8.0-01", "18446744073709551616.0.0", "1.8.0-é"}) {
        EXPECT_FALSE(SemanticVersion::parse(text)) << text;
    }
}

} // namespace
} // namespace norvak
