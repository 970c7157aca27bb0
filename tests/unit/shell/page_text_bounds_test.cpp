/*
 * Pins two limits on what pages hand to the shell: how a long text is cut to whole characters and
 * marked with an ellipsis, and when a select's options move from the engine's menu to the shell's
 * list. The cases are built from the constants themselves and both limits are inclusive.
 */
#include "shell/page_text_bounds.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvak::shell {
namespace {

TEST(PageTextBounds, ATextPastTheBoundIsCutOnACharacterAndMarked)
{
    const std::string two_byte = "é";
    struct Case {
        std::string text;
        // Unset when the text fits; bounded_page_text then has to give the text back as it was.
        // The ellipsis comes on top of the bound, so a cut text can be three bytes longer than
        // kPageTextBytes.
        std::optional<std::string> cut;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"", std::nullopt},
             {std::string(kPageTextBytes, 'a'), std::nullopt},
             {std::string(kPageTextBytes + 1, 'a'), std::string(kPageTextBytes, 'a') + "…"},
             // The bound falls inside "é": the whole character is left out.
             {std::string(kPageTextBytes - 1, 'a') + two_byte, std::string(kPageTextBytes - 1, 'a') + "…"},
             {std::string(kPageTextBytes - 1, 'a') + two_byte + "b", std::string(kPageTextBytes - 1, 'a') + "…"},
         }) {
        EXPECT_EQ(cut_page_text(c.text), c.cut) << c.text.size();
        EXPECT_EQ(bounded_page_text(c.text), c.cut.value_or(c.text)) << c.text.size();
    }
}

TEST(PageTextBounds, ManyOptionsOrOneLongLabelTakeTheShellsList)
{
    struct Case {
        std::size_t count;
        // The one long label, when there is one.
        std::optional<std::size_t> long_at;
        OptionListForm form;
    };
    for (const Case& c : std::initializer_list<Case>{
             {0, std::nullopt, OptionListForm::Engine},
             {3, std::nullopt, OptionListForm::Engine},
             {kEngineMenuItems, std::nullopt, OptionListForm::Engine},
             {kEngineMenuItems + 1, std::nullopt, OptionListForm::Shell},
             {3, 0, OptionListForm::Shell},
             {3, 2, OptionListForm::Shell},
             {kEngineMenuItems, kEngineMenuItems - 1, OptionListForm::Shell},
         }) {
        // Remembers which labels were asked for, to catch an index past the last option; with no
        // options none may be asked for.
        std::vector<std::size_t> asked;
        const auto label_bytes = [&](std::size_t index) {
            asked.push_back(index);
            // An index never equals an unset optional, so without a long label each one is exactly
            // at the bound, which still counts as short.
            return index == c.long_at ? kPageTextBytes + 1 : kPageTextBytes;
        };
        EXPECT_EQ(option_list_form(c.count, label_bytes), c.form) << c.count;
        for (const std::size_t index : asked)
            EXPECT_LT(index, c.count);
    }
}

} // namespace
} // namespace norvak::shell
