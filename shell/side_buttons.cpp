/*
 * Picks the side buttons out of the window system's button events and builds the page's event for
 * them, updating held state and click sequence on the way; other buttons change nothing here.
 */
#include "side_buttons.hpp"

namespace norvak::shell {
namespace {

constexpr unsigned kBackButton = 8;
constexpr unsigned kForwardButton = 9;

std::optional<SideButton> side_button(unsigned number)
{
    if (number == kBackButton) return SideButton::Back;
    if (number == kForwardButton) return SideButton::Forward;
    return std::nullopt;
}

} // namespace

bool SideButtonTracker::keeps(unsigned number)
{
    return side_button(number).has_value();
}

std::optional<SideButtonTracker::Kept> SideButtonTracker::on_button(const ButtonInput& input)
{
    const std::optional<SideButton> button = side_button(input.number);
    if (!button) return std::nullopt;
    // An empty Kept still withholds the event from the engine, unlike nullopt. Returning here
    // keeps the click from being counted twice.
    if (input.kind == ButtonInput::Kind::RepeatedClick) return Kept{};

    // The held flag changes before the mask is built, so back alone gives 8 on press and 0 on
    // release.
    const bool press = input.kind == ButtonInput::Kind::Press;
    (*button == SideButton::Back ? back_down_ : forward_down_) = press;
    SideButtonEvent event;
    event.button = *button;
    event.action = press ? ButtonAction::Press : ButtonAction::Release;
    event.x = input.x;
    event.y = input.y;
    event.buttons = buttons_mask({input.primary, input.secondary, input.middle, back_down_, forward_down_});
    event.click_count = press ? clicks_.press(*button, input.time_ms, input.x, input.y) : clicks_.release(*button);
    event.modifiers = input.modifiers;
    return Kept{event};
}

} // namespace norvak::shell
