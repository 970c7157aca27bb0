#include "script_template.hpp"

namespace norvak {

std::string escape_line_separators(std::string text)
{
    constexpr std::string_view kSeparators[] = {"\u2028", "\u2029"};
    constexpr std::string_view kEscapes[] = {"\\u2028", "\\u2029"};
    std::string out;
    std::size_t done = 0;
    for (std::size_t at = text.find("\xe2\x80"); at != std::string::npos; at = text.find("\xe2\x80", at + 1)) {
        for (std::size_t k = 0; k < 2; ++k) {
            if (text.compare(at, kSeparators[k].size(), kSeparators[k]) != 0) continue;
            out.append(text, done, at - done).append(kEscapes[k]);
            done = at + kSeparators[k].size();
        }
    }
    if (done == 0) return text;
    out.append(text, done);
    return out;
}

std::string script_literal(std::string_view json_text)
{
    return escape_line_separators(std::string(json_text));
}

std::string fill_slots(std::string_view text, std::span<const SlotFill> fills)
{
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (auto placeholder = find_placeholder(text, 0); placeholder;
         placeholder = find_placeholder(text, placeholder->end)) {
        out.append(text.substr(copied, placeholder->begin - copied));
        for (const SlotFill& fill : fills) {
            if (fill.slot.kind != placeholder->kind || fill.slot.name != placeholder->name) continue;
            out.append(fill.slot.kind == SlotKind::Value ? script_literal(fill.text) : std::string(fill.text));
            break;
        }
        copied = placeholder->end;
    }
    out.append(text.substr(copied));
    return out;
}

} // namespace norvak
