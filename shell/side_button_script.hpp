#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace norvak::shell {

// The back and forward side buttons, the page's mouse buttons 3 and 4.
enum class SideButton { Back, Forward };
enum class ButtonAction { Press, Release };

struct KeyModifiers {
    bool control = false, command = false, shift = false, option = false;
};

// The mouse buttons held down, in the page's `buttons` bit order.
struct PressedButtons {
    bool primary = false, secondary = false, middle = false, back = false, forward = false;
};

[[nodiscard]] unsigned buttons_mask(PressedButtons pressed);

struct SideButtonEvent {
    SideButton button = SideButton::Back;
    ButtonAction action = ButtonAction::Press;
    // The pointer in the view's own coordinates, in points.
    double x = 0, y = 0;
    unsigned buttons = 0;
    int click_count = 1;
    KeyModifiers modifiers;
};

// The script that hands a side-button press or release to the page as a
// "mousedown" or "mouseup" MouseEvent at the element under the pointer and,
// after a release the page did not cancel, moves back or forward in its
// history. Only numbers, booleans and fixed names go into the text.
[[nodiscard]] std::string side_button_script(const SideButtonEvent& event);

// Counts a button's successive presses as one click sequence while each
// comes within the system's double-click time and distance of the one before.
class ClickCounter {
public:
    ClickCounter(std::uint32_t interval_ms, double distance) : interval_ms_(interval_ms), distance_(distance) {}

    // The click count of this press.
    [[nodiscard]] int press(SideButton button, std::uint32_t time_ms, double x, double y);
    // The click count a release of the button reports: that of its last press.
    [[nodiscard]] int release(SideButton button) const;

private:
    struct Press {
        SideButton button;
        std::uint32_t time_ms;
        double x, y;
        int count;
    };

    std::uint32_t interval_ms_;
    double distance_;
    std::optional<Press> last_;
};

} // namespace norvak::shell
