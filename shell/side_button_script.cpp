/*
 * Renders a side-button event as script text and supplies two of the values that go into it, the
 * held-buttons mask and the click count. Each field becomes a literal for the script template, so
 * the text varies only in numbers, booleans and fixed words. ClickCounter remembers just the
 * latest press, which both the next press and a release are compared with.
 */
#include "side_button_script.hpp"

#include "base/script_template.hpp"
#include "shell/shell_script_templates.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace norvak::shell {
namespace {

// Only numbers, booleans, null and fixed texts fill it.
using SideButtonScript = ScriptTemplate<templates::kSideButton, Value<"x">, Value<"y">, Value<"type">, Value<"button">,
                                        Value<"buttons">, Value<"detail">, Value<"control">, Value<"command">,
                                        Value<"shift">, Value<"option">, Value<"history_move">>;

// Clamped at 0 and truncated, as the page's coordinates are.
long long page_coordinate(double value)
{
    // NaN and infinity must be caught before the cast, which is undefined for them; -3.5 gives 0
    // and 12.9 gives 12.
    if (!std::isfinite(value) || value < 0) return 0;
    return static_cast<long long>(std::trunc(value));
}

std::string boolean(bool value)
{
    return value ? "true" : "false";
}

} // namespace

unsigned buttons_mask(PressedButtons pressed)
{
    // One bit for each button, so primary and back held together give 1 + 8 = 9.
    return (pressed.primary ? 1u : 0u) | (pressed.secondary ? 2u : 0u) | (pressed.middle ? 4u : 0u) |
           (pressed.back ? 8u : 0u) | (pressed.forward ? 16u : 0u);
}

std::string side_button_script(const SideButtonEvent& event)
{
    const bool release = event.action == ButtonAction::Release;
    const bool back = event.button == SideButton::Back;
    // A press carries null, so only a release names a history move.
    const std::string_view history_move = !release ? "null" : back ? "\"back\"" : "\"forward\"";
    return SideButtonScript::fill(
        Value<"x">(std::to_string(page_coordinate(event.x))), Value<"y">(std::to_string(page_coordinate(event.y))),
        Value<"type">(release ? "\"mouseup\"" : "\"mousedown\""), Value<"button">(back ? "3" : "4"),
        Value<"buttons">(std::to_string(event.buttons)),
        Value<"detail">(std::to_string(std::max(event.click_count, 0))),
        Value<"control">(boolean(event.modifiers.control)), Value<"command">(boolean(event.modifiers.command)),
        Value<"shift">(boolean(event.modifiers.shift)), Value<"option">(boolean(event.modifiers.option)),
        Value<"history_move">(std::string(history_move)));
}

int ClickCounter::press(SideButton button, std::uint32_t time_ms, double x, double y)
{
    // The unsigned subtraction survives a wrap of the timestamp: from 4294967290 to 10 is 16 ms.
    // Distance is tested on each axis separately, against the previous press and not the first.
    const bool continues = last_ && last_->button == button && time_ms - last_->time_ms <= interval_ms_ &&
                           std::abs(x - last_->x) <= distance_ && std::abs(y - last_->y) <= distance_;
    const int count = continues ? last_->count + 1 : 1;
    last_ = Press{button, time_ms, x, y, count};
    return count;
}

int ClickCounter::release(SideButton button) const
{
    // After back then forward are pressed, releasing back finds forward as the last press and
    // reports 1.
    return last_ && last_->button == button ? last_->count : 1;
}

} // namespace norvak::shell
