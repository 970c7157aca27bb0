#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace norvak::bridge {

// Placeholders in a page script template read "@@value:name@@" or
// "@@raw:name@@". A value placeholder receives a JSON value as a script
// literal; a raw placeholder receives script text unchanged.
enum class SlotKind { Value, Raw };

struct Slot {
    SlotKind kind;
    std::string_view name;
};

// A template together with the fills its native side gives, in order.
template <std::size_t N>
struct ScriptTemplate {
    std::string_view text;
    std::array<Slot, N> slots;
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

// True when every placeholder has a slot of its kind and name, and every slot
// is used at least once.
template <std::size_t N>
[[nodiscard]] constexpr bool slots_match(const ScriptTemplate<N>& script)
{
    std::array<bool, N> used{};
    for (auto placeholder = find_placeholder(script.text, 0); placeholder;
         placeholder = find_placeholder(script.text, placeholder->end)) {
        bool known = false;
        for (std::size_t index = 0; index < N; ++index) {
            if (script.slots[index].kind == placeholder->kind && script.slots[index].name == placeholder->name) {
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

// Value placeholder form: the JSON text as a plain literal, U+2028 and
// U+2029 escaped. Reading it calls no built-in, so a page that has replaced
// JSON.parse learns nothing when a script runs again in its window (as
// after document.open()). No value is an object with a "__proto__" key,
// which a literal would take for its prototype.
[[nodiscard]] std::string script_literal(std::string_view json_text);

// Fills every placeholder: `fills[i]` is the JSON text for a value slot i, or
// the script text for a raw slot i. The template must satisfy slots_match,
// which each template's definition checks at compile time.
template <std::size_t N>
[[nodiscard]] std::string fill_template(const ScriptTemplate<N>& script, const std::array<std::string, N>& fills)
{
    std::string out;
    out.reserve(script.text.size());
    std::size_t copied = 0;
    for (auto placeholder = find_placeholder(script.text, 0); placeholder;
         placeholder = find_placeholder(script.text, placeholder->end)) {
        out.append(script.text.substr(copied, placeholder->begin - copied));
        for (std::size_t index = 0; index < N; ++index) {
            const Slot& slot = script.slots[index];
            if (slot.kind != placeholder->kind || slot.name != placeholder->name) continue;
            out.append(slot.kind == SlotKind::Value ? script_literal(fills[index]) : fills[index]);
            break;
        }
        copied = placeholder->end;
    }
    out.append(script.text.substr(copied));
    return out;
}

} // namespace norvak::bridge
