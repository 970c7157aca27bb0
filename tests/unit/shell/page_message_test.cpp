#include "shell/page_message.hpp"

#include <gtest/gtest.h>

namespace norvak::shell {
namespace {

// The relay's refusal names are decoded exactly: a name it never sends is
// no refusal of either kind, so a relay built apart from the shell cannot
// pass one refusal off as another.
TEST(DecodeRefusal, TakesOnlyTheRelaysOwnNames)
{
    struct Case {
        std::string_view name;
        std::optional<MessageRefusal> refusal;
    };
    for (const Case& c :
         {Case{kRefusedTooLarge, MessageRefusal::TooLarge}, Case{kRefusedInFlight, MessageRefusal::TooManyInFlight},
          Case{"", std::nullopt}, Case{"toolarge", std::nullopt}, Case{"inFlight ", std::nullopt},
          Case{"tooManyInFlight", std::nullopt}}) {
        EXPECT_EQ(decode_refusal(c.name), c.refusal) << c.name;
    }
}

} // namespace
} // namespace norvak::shell
