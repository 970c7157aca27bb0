#include "side_button_script.hpp"

#include <algorithm>
#include <cmath>

namespace norvak::shell {
namespace {

// Clamped at 0 and truncated, as the page's coordinates are.
long long page_coordinate(double value)
{
    if (!std::isfinite(value) || value < 0) return 0;
    return static_cast<long long>(std::trunc(value));
}

std::string boolean(bool value) { return value ? "true" : "false"; }

} // namespace

unsigned buttons_mask(PressedButtons pressed)
{
    return (pressed.primary ? 1u : 0u) | (pressed.secondary ? 2u : 0u) | (pressed.middle ? 4u : 0u) |
           (pressed.back ? 8u : 0u) | (pressed.forward ? 16u : 0u);
}

std::string side_button_script(const SideButtonEvent& event)
{
    const bool release = event.action == ButtonAction::Release;
    const bool back = event.button == SideButton::Back;
    const std::string x = std::to_string(page_coordinate(event.x));
    const std::string y = std::to_string(page_coordinate(event.y));
    std::string script;
    script += "(() => {\n";
    script += "  const x = " + x + ", y = " + y + ";\n";
    script += "  const target = document.elementFromPoint(x, y);\n";
    script += "  if (target === null) return;\n";
    script += std::string("  const event = new MouseEvent(\"") + (release ? "mouseup" : "mousedown") + "\", {\n";
    script += "    view: window, button: " + std::string(back ? "3" : "4") +
              ", buttons: " + std::to_string(event.buttons) + ", detail: " + std::to_string(std::max(event.click_count, 0)) + ",\n";
    script += "    clientX: x, clientY: y, screenX: window.screenX + x, screenY: window.screenY + y,\n";
    script += "    bubbles: true, cancelable: true, composed: true,\n";
    script += "    ctrlKey: " + boolean(event.modifiers.control) + ", metaKey: " + boolean(event.modifiers.command) +
              ", shiftKey: " + boolean(event.modifiers.shift) + ", altKey: " + boolean(event.modifiers.option) + "\n";
    script += "  });\n";
    // The engine would derive these from scrolling and layers; the page gets
    // the view coordinates in all of them.
    script += "  for (const name of [\"x\", \"layerX\", \"pageX\"]) Object.defineProperty(event, name, { value: x, enumerable: true });\n";
    script += "  for (const name of [\"y\", \"layerY\", \"pageY\"]) Object.defineProperty(event, name, { value: y, enumerable: true });\n";
    if (release)
        script += std::string("  if (target.dispatchEvent(event)) history.") + (back ? "back" : "forward") + "();\n";
    else
        script += "  target.dispatchEvent(event);\n";
    script += "})();\n";
    return script;
}

int ClickCounter::press(SideButton button, std::uint32_t time_ms, double x, double y)
{
    const bool continues = last_ && last_->button == button && time_ms - last_->time_ms <= interval_ms_ &&
                           std::abs(x - last_->x) <= distance_ && std::abs(y - last_->y) <= distance_;
    const int count = continues ? last_->count + 1 : 1;
    last_ = Press{button, time_ms, x, y, count};
    return count;
}

int ClickCounter::release(SideButton button) const
{
    return last_ && last_->button == button ? last_->count : 1;
}

} // namespace norvak::shell
