#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace norvak::shell {

// One entry of a select element's dropdown, as the engine describes it.
struct OptionRow {
    std::string label;
    bool group_label = false;
    bool group_child = false;
    bool enabled = true;
    bool selected = false;
};

// Whether picking the row chooses an option: a group's label and a
// disabled option are shown, never chosen.
[[nodiscard]] bool choosable(const OptionRow& row);

// Type-ahead search reads this many characters at the start of a label: a
// typed text is rarely longer, and comparing whole labels of a kilobyte
// held the window 0.13 s a key for 10,000 options.
inline constexpr std::size_t kSearchedCharacters = 64;

// Matches typed text against the starts of the rows' labels, ignoring case
// and compatibility differences. Each label's start is folded once, here;
// the typed text once for each new text.
class OptionSearch {
public:
    explicit OptionSearch(const std::vector<OptionRow>& rows);

    // Whether the row's label starts with the typed text, within the first
    // kSearchedCharacters characters of each. No row matches past the end.
    [[nodiscard]] bool matches(std::size_t row, std::string_view typed);

private:
    std::vector<std::string> starts_;
    std::string typed_;
    std::string typed_folded_;
};

// The engine applies a chosen row to the select's options by position, as
// they are when the choice arrives: a page that swaps its options while the
// list is open would have another option chosen than the one picked. So the
// list first asks the page what it holds at that position now.

// The script, for the shell's own script world in the page's main frame,
// whose result is the label of the list item at `row` of the focused select
// element (within same-origin frames too), counted as the engine counts its
// menu's items, or null when there is none or it cannot be reached. Only the
// number goes into the text.
[[nodiscard]] std::string option_label_script(std::size_t row);

// Whether the label the engine showed for a row and the one the page holds
// now name the same option: alike but for case, compatibility forms and
// runs of white space, which the engine's own label may differ in (styles
// that change case, the indent of an option within a group).
[[nodiscard]] bool same_option_label(std::string_view shown, std::string_view now);

} // namespace norvak::shell
