/*
 * Tests how the options of a page's select are judged, searched, compared and read back from the
 * page. Three of the groups call C++ functions directly: which rows can be chosen, which labels a
 * typed start finds, and when two labels count as the same. The last runs the label script under
 * Node against a fake document, so it needs a Node that run_node can start; the page and the
 * script go out as files, the focused element as a JSON argument, and the label comes back as JSON
 * on standard output.
 */
#include "node_runner.hpp"
#include "shell/option_choice.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
    // Being a group's label outweighs the rest: Zuid is enabled and selected and still cannot be
    // chosen. Selection plays no part, as Delft shows.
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
    // Only the start of a label counts, with case and width folded: "strass" finds "Straße 12",
    // but "arz" does not find "Ärzteverband", since the umlaut is part of the text. Row 6 does not
    // exist, so even the empty search, which matches row 0, fails there.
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
    // One search object answers all the cases in turn, so nothing an earlier question leaves
    // behind may change a later answer.
    OptionSearch search(rows);
    for (const Case& c : cases)
        EXPECT_EQ(search.matches(c.row, c.typed), c.matches) << c.row << " " << c.typed;
}

TEST(SameOptionLabel, IgnoresCaseFormsAndWhiteSpaceButNotTheText)
{
    struct Case {
        const char* shown;
        const char* now;
        bool same;
    };
    // White space at the ends is ignored and a run of it inside counts as one space, but a space
    // against none is a different text. A shared start is not enough either: "option 2" is not
    // "option 20".
    const std::vector<Case> cases = {
        {"option 2", "option 2", true},    {"OPTION 2", "option 2", true},   {"    Utrecht", "Utrecht", true},
        {"Den  Haag\n", "Den Haag", true}, {"ＴＯＫＹＯ", "tokyo", true},    {"", "", true},
        {"option 2", "swapped 2", false},  {"option 2", "option 20", false}, {"Den Haag", "DenHaag", false},
        {"", "option 0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(same_option_label(c.shown, c.now), c.same) << c.shown << " / " << c.now;
}

// A page as the label script sees it, from a JSON description: the focused
// element, down through frames, and a select's children.
constexpr const char* kFakeDocument = R"js(
const fs = require("fs");
const [scriptFile, pageJson] = process.argv.slice(2);
const build = (node) => {
  if (node.crossOrigin) return { tagName: node.tagName, get contentDocument() { throw new Error("SecurityError"); } };
  const element = { ...node, children: (node.children || []).map(build) };
  if (node.inner) element.contentDocument = { activeElement: build(node.inner) };
  return element;
};
globalThis.document = { activeElement: build(JSON.parse(pageJson)) };
process.stdout.write(JSON.stringify(eval(fs.readFileSync(scriptFile, "utf8"))));
)js";

// Runs the fake page with the script for this row and gives back the label it printed. The parser
// is told not to throw, so output that is not JSON becomes a discarded value, which equals none of
// the expected labels and fails the comparison.
nlohmann::json label_in_page(std::size_t row, const nlohmann::json& focused)
{
    const norvak::testing::ScratchFolder folder;
    const auto page = folder.write("page.js", kFakeDocument);
    const auto script = folder.write("script.js", option_label_script(row));
    const auto ran = norvak::testing::run_node({page.string(), script.string(), focused.dump()});
    // Not an ASSERT, because GoogleTest's fatal assertions work only in functions that return
    // void.
    EXPECT_EQ(ran.status, 0) << ran.output;
    return nlohmann::json::parse(ran.output, nullptr, false);
}

TEST(OptionLabelScript, CountsTheItemsAsTheEngineDoesAndReachesOnlyWhatItMay)
{
    const auto option = [](const char* label) { return nlohmann::json{{"tagName", "OPTION"}, {"label", label}}; };
    // The items count as een 0, Noord 1, twee 2, drie 3, the HR 4 and vier 5. A group's label
    // takes a number before its options, the HR takes one too, and the SCRIPT takes none.
    const nlohmann::json select = {
        {"tagName", "SELECT"},
        {"children",
         {option("een"),
          {{"tagName", "OPTGROUP"}, {"label", "Noord"}, {"children", {option("twee"), option("drie")}}},
          {{"tagName", "HR"}},
          {{"tagName", "SCRIPT"}},
          option("vier")}},
    };
    struct Case {
        const char* name;
        std::size_t row;
        nlohmann::json focused;
        nlohmann::json label;
    };
    // A null label means that there was no item to read: a row past the end, focus on something
    // other than a select, or a frame whose document throws when touched. The separator's empty
    // string is different: that row exists and has no text.
    const std::vector<Case> cases = {
        {"first option", 0, select, "een"},
        {"group label", 1, select, "Noord"},
        {"option in a group", 3, select, "drie"},
        {"separator", 4, select, ""},
        {"after what is no item", 5, select, "vier"},
        {"past the end", 6, select, nullptr},
        {"in a frame of the same origin", 0, {{"tagName", "IFRAME"}, {"inner", select}}, "een"},
        {"in a frame of another origin", 0, {{"tagName", "IFRAME"}, {"crossOrigin", true}}, nullptr},
        {"focus elsewhere", 0, {{"tagName", "INPUT"}}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(label_in_page(c.row, c.focused), c.label) << c.name;
}

} // namespace
} // namespace norvak::shell
