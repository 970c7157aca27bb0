/*
 * Checks the dialogs the shell shows for page scripts: which answers each kind offers, and how a
 * message is broken into lines and bounded before it is shown. Helpers take the added breaks out
 * again, so that the rest can be compared with the message byte for byte, measure the longest line
 * and build long inputs. All sizes are in bytes, not characters.
 */
#include "shell/script_dialog.hpp"

#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace norvak::shell {
namespace {

TEST(ShellDialogForm, EachKindGetsItsAnswersAndTheLeaveQuestionIsTheShells)
{
    const std::string leave = kLeaveQuestion;
    struct Case {
        ScriptDialogKind kind;
        bool can_decline;
        bool asks_text;
        std::string question;
        std::string accept;
        std::string decline;
    };
    // An alert carries a decline label although it cannot be declined, so can_decline is what
    // tells, not the label.
    const std::vector<Case> cases = {
        {ScriptDialogKind::Alert, false, false, "", "_OK", "_Cancel"},
        {ScriptDialogKind::Confirm, true, false, "", "_OK", "_Cancel"},
        {ScriptDialogKind::Prompt, true, true, "", "_OK", "_Cancel"},
        // Declining is staying: Escape and closing it unanswered keep the page.
        {ScriptDialogKind::BeforeUnload, true, false, leave, "_Leave", "_Stay"},
    };
    for (const Case& c : cases) {
        const ShellDialogForm form = shell_dialog_form(c.kind);
        const auto kind = static_cast<int>(c.kind);
        EXPECT_EQ(form.can_decline, c.can_decline) << kind;
        EXPECT_EQ(form.asks_text, c.asks_text) << kind;
        // The question is a null pointer for the kinds that have none, and comparing null with a
        // std::string is undefined.
        EXPECT_EQ(form.question ? form.question : "", c.question) << kind;
        EXPECT_EQ(form.accept_label, c.accept) << kind;
        EXPECT_EQ(form.decline_label, c.decline) << kind;
    }
}

// The shown text with the breaks it added taken out again.
std::string unbroken(const std::string& shown, const std::string& message)
{
    std::string joined;
    std::size_t at = 0;
    for (char c : shown) {
        // Drops a break unless the message has one at the same place. For the message "ab\nc"
        // shown as "a\nb\nc", the first break meets the b and goes, the second meets the message's
        // own and stays.
        if (c == '\n' && (at >= message.size() || message[at] != '\n')) continue;
        joined.push_back(c);
        ++at;
    }
    return joined;
}

// Gives the length without the breaks. The last line has none after it, so the end of the text
// closes it; an empty text gives 0.
std::size_t longest_line(const std::string& text)
{
    std::size_t longest = 0, start = 0;
    for (std::size_t end = text.find('\n');; end = text.find('\n', start)) {
        longest = std::max(longest, (end == std::string::npos ? text.size() : end) - start);
        if (end == std::string::npos) return longest;
        start = end + 1;
    }
}

// The start followed by the piece as often as it takes to reach the size.
std::string repeated(std::string start, std::string_view piece, std::size_t size)
{
    // Adds whole pieces only, so the result may run past the size by less than one piece. An empty
    // piece would never end the loop.
    while (start.size() < size)
        start += piece;
    return start;
}

TEST(ShownMessage, KeepsEveryByteUpToTheBoundInLinesOfAtMostTheLineBound)
{
    struct Case {
        const char* name;
        std::string message;
    };
    // None of these may exceed kShownMessageBytes, since nothing is to be left out. The long word
    // has no space to break at and still needs at least four lines.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"short", "Opslaan?"},
        {"paragraphs kept", "een\n\ntwee\n"},
        {"exactly one line", std::string(kShownLineBytes, 'x')},
        {"one long word", std::string(3 * kShownLineBytes + 7, 'x')},
        {"long words and spaces", repeated("", "woord ", 5 * kShownLineBytes)},
        {"multibyte never split", repeated("x", "€", 3 * kShownLineBytes)},
        {"exactly the bound", std::string(kShownMessageBytes, 'y')},
    };
    for (const Case& c : cases) {
        const ShownMessage shown = shown_message(c.message);
        EXPECT_EQ(shown.left_out, 0U) << c.name;
        EXPECT_EQ(unbroken(shown.text, c.message), c.message) << c.name;
        EXPECT_LE(longest_line(shown.text), kShownLineBytes) << c.name;
        // A break inside a character would leave a text that is not UTF-8.
        EXPECT_TRUE(is_valid_utf8(shown.text)) << c.name;
    }
}

TEST(ShownMessage, BreaksALongParagraphAfterItsLastSpaceInReach)
{
    // The second word fills a line by itself and cannot follow the first. The break goes after the
    // space, which stays on the first line; hence the two bytes beyond the first word.
    const std::string first(kShownLineBytes - 10, 'a');
    const ShownMessage shown = shown_message(first + " " + std::string(kShownLineBytes, 'b'));
    EXPECT_EQ(shown.text.substr(0, first.size() + 2), first + " \n");
}

TEST(ShownMessage, PastTheBoundShowsTheStartAndSaysHowMuchWasLeftOut)
{
    // The letters stop one byte short of the bound. A euro sign is three bytes in UTF-8, so
    // leaving out both makes 2 * 3 = 6.
    const std::string message = std::string(kShownMessageBytes - 1, 'z') + "€€";
    const ShownMessage shown = shown_message(message);
    // The bound falls inside the first euro sign, which is left out whole.
    EXPECT_EQ(shown.left_out, 6U);
    const std::string note = "[6 more bytes not shown]";
    // Fatal, because the subtraction below would wrap around for a text shorter than the note.
    ASSERT_GE(shown.text.size(), note.size());
    EXPECT_EQ(shown.text.substr(shown.text.size() - note.size()), note);
    // Counted rather than compared, since added breaks stand between the letters; the note itself
    // has no z.
    EXPECT_EQ(std::ranges::count(shown.text, 'z'), static_cast<long>(kShownMessageBytes - 1));
}

} // namespace
} // namespace norvak::shell
