#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace norvak {

// Placeholders in a script template read "@@value:name@@" or
// "@@raw:name@@". A value placeholder receives a JSON value as a script
// literal; a raw placeholder receives script text unchanged.
enum class SlotKind { Value, Raw };

struct Slot {
    SlotKind kind;
    std::string_view name;
};

struct Placeholder {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::optional<SlotKind> kind;
    std::string_view name;
};

inline constexpr std::string_view kPlaceholderFence = "@@";

// The first placeholder at or after `from`. A fence without a well-formed
// placeholder behind it yields one without a kind, which no slot matches.
[[nodiscard]] constexpr std::optional<Placeholder> find_placeholder(std::string_view text, std::size_t from)
{
    const std::size_t begin = text.find(kPlaceholderFence, from);
    if (begin == std::string_view::npos) return std::nullopt;
    const std::size_t inner = begin + kPlaceholderFence.size();
    const std::size_t close = text.find(kPlaceholderFence, inner);
    if (close == std::string_view::npos) return Placeholder{begin, text.size(), std::nullopt, {}};
    const std::string_view body = text.substr(inner, close - inner);
    const std::size_t colon = body.find(':');
    Placeholder found{begin, close + kPlaceholderFence.size(), std::nullopt, {}};
    if (colon == std::string_view::npos) return found;
    const std::string_view kind = body.substr(0, colon);
    if (kind == "value") found.kind = SlotKind::Value;
    if (kind == "raw") found.kind = SlotKind::Raw;
    found.name = body.substr(colon + 1);
    return found;
}

// True when every placeholder has a slot of its kind and name, every slot
// is used at least once, and no slot is given twice.
template <std::size_t N>
[[nodiscard]] constexpr bool slots_match(std::string_view text, const std::array<Slot, N>& slots)
{
    std::array<bool, N> used{};
    for (std::size_t index = 0; index < N; ++index)
        for (std::size_t other = index + 1; other < N; ++other)
            if (slots[index].kind == slots[other].kind && slots[index].name == slots[other].name) return false;
    for (auto placeholder = find_placeholder(text, 0); placeholder;
         placeholder = find_placeholder(text, placeholder->end)) {
        bool known = false;
        for (std::size_t index = 0; index < N; ++index) {
            if (slots[index].kind == placeholder->kind && slots[index].name == placeholder->name) {
                used[index] = known = true;
            }
        }
        if (!known) return false;
    }
    for (const bool slot_used : used) {
        if (!slot_used) return false;
    }
    return true;
}

// The JSON text with U+2028 and U+2029 written as escapes: the same value,
// and a text that older script engines read as one line.
[[nodiscard]] std::string escape_line_separators(std::string json_text);

// Value placeholder form: the JSON text as a plain literal, U+2028 and
// U+2029 escaped. Reading it calls no built-in, so a page that has replaced
// JSON.parse learns nothing when a script runs again in its window (as
// after document.open()). No value is an object with a "__proto__" key,
// which a literal would take for its prototype.
[[nodiscard]] std::string script_literal(std::string_view json_text);

// A slot's name, as a template argument.
template <std::size_t N>
struct SlotName {
    char text[N]{};
    consteval SlotName(const char (&name)[N])
    {
        for (std::size_t index = 0; index < N; ++index)
            text[index] = name[index];
    }
    [[nodiscard]] constexpr std::string_view view() const { return {text, N - 1}; }
};

// The fill of the value placeholders of one name: JSON text. Made only by
// name (the constructor is explicit), so a fill cannot land in another slot.
template <SlotName Name>
struct Value {
    static constexpr Slot kSlot{SlotKind::Value, Name.view()};
    explicit Value(std::string json_text) : json(std::move(json_text)) {}
    std::string json;
};

// The fill of the raw placeholders of one name: script text.
template <SlotName Name>
struct Raw {
    static constexpr Slot kSlot{SlotKind::Raw, Name.view()};
    explicit Raw(std::string script_text) : script(std::move(script_text)) {}
    std::string script;
};

struct SlotFill {
    Slot slot;
    std::string_view text;
};

// Every placeholder of `text` replaced by the fill of its slot; each must have one.
[[nodiscard]] std::string fill_slots(std::string_view text, std::span<const SlotFill> fills);

// A script template and the fills its native side gives, one type per slot:
// fill() takes each value under its own name, so a missing, extra or
// swapped fill does not compile, and neither does a template whose
// placeholders differ from its slots.
template <const std::string_view& Text, typename... Fills>
class ScriptTemplate {
public:
    static_assert(slots_match(Text, std::array<Slot, sizeof...(Fills)>{Fills::kSlot...}),
                  "the template's placeholders and its slots differ");

    [[nodiscard]] static std::string fill(const Fills&... fills)
    {
        const std::array<SlotFill, sizeof...(Fills)> given{SlotFill{Fills::kSlot, text_of(fills)}...};
        return fill_slots(Text, given);
    }

private:
    template <SlotName Name>
    static std::string_view text_of(const Value<Name>& fill)
    {
        return fill.json;
    }
    template <SlotName Name>
    static std::string_view text_of(const Raw<Name>& fill)
    {
        return fill.script;
    }
};

} // namespace norvak
