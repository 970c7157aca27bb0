/*
 * Supports picking from a select's dropdown: which rows can be chosen, which match typed text, and
 * whether the page still holds the label that was shown. The search folds the rows' starts up
 * front and then only compares prefixes. For the check, one function writes the script that
 * fetches the label now at a position, and another compares it with the shown one.
 */
#include "option_choice.hpp"

#include "base/unicode.hpp"

#include <string>

namespace norvak::shell {

bool choosable(const OptionRow& row)
{
    return row.enabled && !row.group_label;
}

OptionSearch::OptionSearch(const std::vector<OptionRow>& rows)
{
    starts_.reserve(rows.size());
    for (const OptionRow& row : rows)
        starts_.push_back(search_folded(row.label, kSearchedCharacters));
    // matches() folds only a text that differs from typed_, so the two must agree before its first
    // call.
    typed_folded_ = search_folded(typed_, kSearchedCharacters);
}

bool OptionSearch::matches(std::size_t row, std::string_view typed)
{
    if (row >= starts_.size()) return false;
    if (typed != typed_) {
        typed_ = typed;
        typed_folded_ = search_folded(typed, kSearchedCharacters);
    }
    return starts_[row].starts_with(typed_folded_);
}

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\f\r";

// Runs of white space as one space, none at the ends.
std::string collapsed(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool space = false;
    for (char c : text) {
        if (kWhiteSpace.find(c) != std::string_view::npos) {
            // A space is owed only once text has been written and is paid before the next
            // character, so "  a \n b " becomes "a b".
            space = !out.empty();
            continue;
        }
        if (space) out.push_back(' ');
        space = false;
        out.push_back(c);
    }
    return out;
}

std::string comparable(std::string_view label)
{
    const std::string text = collapsed(label);
    // A text has no more characters than bytes, so this limit takes in the whole label.
    return search_folded(text, text.size());
}

} // namespace

// Counts row down over the items: for an option A followed by a group G holding B, 0 gives A, 1
// gives G and 2 gives B. A separator directly in the select counts and gives an empty label; one
// inside a group is skipped.
std::string option_label_script(std::size_t row)
{
    // The engine's items: each option of the select, each group's label
    // followed by the group's options, and each separator.
    return R"js((() => {
  let element = document.activeElement;
  while (element && (element.tagName === "IFRAME" || element.tagName === "FRAME")) {
    let inner = null;
    try { inner = element.contentDocument; } catch (error) { return null; }
    if (!inner) return null;
    element = inner.activeElement;
  }
  if (!element || element.tagName !== "SELECT") return null;
  let left = )js" +
           std::to_string(row) +
           R"js(;
  for (const child of element.children) {
    const options = child.tagName === "OPTGROUP" ? [child, ...child.children] : [child];
    for (const item of options) {
      if (item !== child && item.tagName !== "OPTION") continue;
      if (item === child && !["OPTION", "OPTGROUP", "HR"].includes(item.tagName)) continue;
      if (left === 0) return item.tagName === "HR" ? "" : String(item.label);
      left -= 1;
    }
  }
  return null;
})())js";
}

bool same_option_label(std::string_view shown, std::string_view now)
{
    return comparable(shown) == comparable(now);
}

} // namespace norvak::shell
