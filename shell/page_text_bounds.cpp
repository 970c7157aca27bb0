/*
 * Bounds page text by cutting it, and picks which dropdown shows a select's options.
 */
#include "page_text_bounds.hpp"

#include "base/utf8.hpp"

namespace norvak::shell {

std::optional<std::string> cut_page_text(std::string_view text)
{
    if (text.size() <= kPageTextBytes) return std::nullopt;
    // The mark comes on top of the bound: 1,200 ASCII bytes become 1,000 and the mark.
    return std::string(utf8_prefix(text, kPageTextBytes)) + std::string(kPageTextCutMark);
}

std::string bounded_page_text(std::string_view text)
{
    return cut_page_text(text).value_or(std::string(text));
}

OptionListForm option_list_form(std::size_t count, const std::function<std::size_t(std::size_t)>& label_bytes)
{
    // Tested first, so a list of 1,001 options has no label measured.
    if (count > kEngineMenuItems) return OptionListForm::Shell;
    for (std::size_t index = 0; index < count; ++index)
        if (label_bytes(index) > kPageTextBytes) return OptionListForm::Shell;
    return OptionListForm::Engine;
}

} // namespace norvak::shell
