#include "shell/byte_budget.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvak::shell {
namespace {

TEST(ByteBudget, TextsTakeTheirBytesUntilOneNoLongerFits)
{
    struct Case {
        std::size_t budget;
        std::vector<std::string> texts;
        // How many of the texts fit, in order, before the first that does not.
        std::size_t fitting;
    };
    for (const Case& c : std::initializer_list<Case>{
             {0, {"", ""}, 2},
             {0, {"a"}, 0},
             {3, {"abc", ""}, 2},
             {3, {"ab", "c", "d"}, 2},
             {3, {"abcd"}, 0},
             {5, {"ab", "cde", ""}, 3},
             // A text that does not fit takes nothing: the next one may.
             {4, {"abcde", "abcd"}, 0},
         }) {
        ByteBudget budget(c.budget);
        std::size_t fitting = 0;
        while (fitting < c.texts.size() && budget.take(c.texts[fitting].c_str()))
            ++fitting;
        EXPECT_EQ(fitting, c.fitting) << c.budget;
    }
}

TEST(ByteBudget, ARefusedTextLeavesTheRoomAsItWas)
{
    ByteBudget budget(4);
    EXPECT_FALSE(budget.take("abcde"));
    EXPECT_TRUE(budget.take("abcd"));
    EXPECT_FALSE(budget.take("a"));
}

} // namespace
} // namespace norvak::shell
