#pragma once

#include "shell/side_button_script.hpp"

#include <cstdint>
#include <optional>

namespace norvak::shell {

// A mouse button event as the window system reports it.
struct ButtonInput {
    // The window system's button number (X11's: back 8, forward 9).
    unsigned number = 1;
    // GDK follows the second and third press of a quick sequence with a
    // double- and triple-click event of its own.
    enum class Kind { Press, Release, RepeatedClick } kind = Kind::Press;
    std::uint32_t time_ms = 0;
    // The pointer in the view's own coordinates.
    double x = 0, y = 0;
    // The other buttons held, as the event's state says.
    bool primary = false, secondary = false, middle = false;
    KeyModifiers modifiers;
};

// Keeps the back and forward side buttons from the engine, which would hand
// them to the page as primary-button presses, and says what the page gets
// instead. One per view, main thread only.
class SideButtonTracker {
public:
    // The system's double-click time and distance.
    SideButtonTracker(std::uint32_t interval_ms, double distance) : clicks_(interval_ms, distance) {}

    // A button kept from the engine, with the page's own event for it: none
    // for the repeated-click event, whose press already reached the page.
    struct Kept {
        std::optional<SideButtonEvent> to_page;
    };

    // Whether the button is a side button, whose events are kept.
    [[nodiscard]] static bool keeps(unsigned number);

    // Kept, for a side button; none for any other, which is the engine's.
    [[nodiscard]] std::optional<Kept> on_button(const ButtonInput& input);

private:
    ClickCounter clicks_;
    // The window system's button masks stop at button 5, so the side
    // buttons are tracked here.
    bool back_down_ = false;
    bool forward_down_ = false;
};

} // namespace norvak::shell
