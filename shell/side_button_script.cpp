/*
 * Builds the text of a self-running page script by filling a fixed template with values taken from
 * one native side-button event. The mask and the click count are worked out separately and reach
 * the script through the event's fields, which it writes as given apart from raising a negative
 * count to 0. The click counter remembers a single press, shared by both buttons, so a press has
 * to be counted before its release is asked about.
 */
#include "side_button_script.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace norvak::shell {
namespace {

// Clamped at 0 and truncated, as the page's coordinates are.
long long page_coordinate(double value)
{
    // NaN and infinity become 0 as well, because casting them to an integer is undefined. 12.9
    // gives 12 and -3.5 gives 0.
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
    // Each button has its own bit, so the sum is unambiguous: primary and back held together give
    // 1 | 8 = 9.
    return (pressed.primary ? 1u : 0u) | (pressed.secondary ? 2u : 0u) | (pressed.middle ? 4u : 0u) |
           (pressed.back ? 8u : 0u) | (pressed.forward ? 16u : 0u);
}

std::string side_button_script(const SideButtonEvent& event)
{
    const bool release = event.action == ButtonAction::Release;
    const bool back = event.button == SideButton::Back;
    // The engine would derive x, layerX and pageX (and their y twins) from
    // scrolling and layers; the page gets the view coordinates in all of them.
    std::string script = R"js((() => {
  const x = @x@, y = @y@;
  const target = document.elementFromPoint(x, y);
  if (target === null) return;
  const event = new MouseEvent("@type@", {
    view: window, button: @button@, buttons: @buttons@, detail: @detail@,
    clientX: x, clientY: y, screenX: window.screenX + x, screenY: window.screenY + y,
    bubbles: true, cancelable: true, composed: true,
    ctrlKey: @control@, metaKey: @command@, shiftKey: @shift@, altKey: @option@
  });
  for (const name of ["x", "layerX", "pageX"]) Object.defineProperty(event, name, { value: x, enumerable: true });
  for (const name of ["y", "layerY", "pageY"]) Object.defineProperty(event, name, { value: y, enumerable: true });
  @dispatch@;
})();
)js";
    // dispatchEvent returns false when a listener called preventDefault, so the release tests its
    // result before moving through history. With no element under the pointer the script has
    // already returned, and nothing moves.
    const std::string dispatch =
        release ? std::string("if (target.dispatchEvent(event)) history.") + (back ? "back" : "forward") + "()"
                : std::string("target.dispatchEvent(event)");
    const std::pair<std::string_view, std::string> fills[] = {
        {"@x@", std::to_string(page_coordinate(event.x))},
        {"@y@", std::to_string(page_coordinate(event.y))},
        {"@type@", release ? "mouseup" : "mousedown"},
        {"@button@", back ? "3" : "4"},
        {"@buttons@", std::to_string(event.buttons)},
        {"@detail@", std::to_string(std::max(event.click_count, 0))},
        {"@control@", boolean(event.modifiers.control)},
        {"@command@", boolean(event.modifiers.command)},
        {"@shift@", boolean(event.modifiers.shift)},
        {"@option@", boolean(event.modifiers.option)},
        {"@dispatch@", dispatch},
    };
    // Each slot occurs once in the template, and the closing @ keeps "@button@" from matching
    // inside "@buttons@". A slot missing from the template would make find return npos and replace
    // throw, so change the template and this table together.
    for (const auto& [slot, value] : fills)
        script.replace(script.find(slot), slot.size(), value);
    return script;
}

int ClickCounter::press(SideButton button, std::uint32_t time_ms, double x, double y)
{
    // The unsigned subtraction stays right when the millisecond clock wraps: from 4294967290 to 10
    // is 16 ms. Distance is checked per axis against the previous press, not the first, and both
    // limits are inclusive.
    const bool continues = last_ && last_->button == button && time_ms - last_->time_ms <= interval_ms_ &&
                           std::abs(x - last_->x) <= distance_ && std::abs(y - last_->y) <= distance_;
    const int count = continues ? last_->count + 1 : 1;
    last_ = Press{button, time_ms, x, y, count};
    return count;
}

int ClickCounter::release(SideButton button) const
{
    // Pressing Back, then Forward, then releasing Back reports 1, since Forward's press has
    // replaced Back's.
    return last_ && last_->button == button ? last_->count : 1;
}

} // namespace norvak::shell
