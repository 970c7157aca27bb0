#include "shell/option_choice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvak::shell {
namespace {

TEST(OptionChoice, OnlyEnabledOptionsAreChoosableNeverAGroupsLabel)
{
    struct Case {
        const char* name;
        OptionRow row;
        bool choosable;
    };
    const std::vector<Case> cases = {
        {"option", {.label = "Amsterdam"}, true},
        {"option in a group", {.label = "Utrecht", .group_child = true}, true},
        {"selected option", {.label = "Delft", .selected = true}, true},
        {"disabled option", {.label = "Gouda", .enabled = false}, false},
        {"group label", {.label = "Noord", .group_label = true}, false},
        {"enabled, selected group label", {.label = "Zuid", .group_label = true, .selected = true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choosable(c.row), c.choosable) << c.name;
}

TEST(OptionSearch, MatchesTheStartOfALabelWhateverItsCaseAndForm)
{
    const std::vector<OptionRow> rows = {
        {.label = "Amsterdam"},
        {.label = "Ärzteverband"},
        {.label = "Straße 12"},
        {.label = "ＴＯＫＹＯ"},
        {.label = std::string(kSearchedCharacters, 'k') + "tail"},
        {.label = ""},
    };
    struct Case {
        std::size_t row;
        std::string typed;
        bool matches;
    };
    const std::vector<Case> cases = {
        {0, "ams", true},
        {0, "AMSTERDAM", true},
        {0, "", true},
        {0, "msterdam", false},
        {0, "amsterdamm", false},
        {1, "ärz", true},
        {1, "a\u0308rz", true},
        {1, "arz", false},
        {2, "strass", true},
        {2, "STRASSE 1", true},
        {3, "tokyo", true},
        // Past the searched start of a label, typing more finds nothing new.
        {4, std::string(kSearchedCharacters, 'K') + "tail", true},
        {5, "a", false},
        {6, "", false},
    };
    OptionSearch search(rows);
    for (const Case& c : cases)
        EXPECT_EQ(search.matches(c.row, c.typed), c.matches) << c.row << " " << c.typed;
}

} // namespace
} // namespace norvak::shell
