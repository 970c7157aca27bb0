#include "option_choice.hpp"

#include "base/unicode.hpp"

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

} // namespace norvak::shell
