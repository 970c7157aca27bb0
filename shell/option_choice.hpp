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

} // namespace norvak::shell
