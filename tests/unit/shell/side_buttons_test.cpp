#include "shell/side_buttons.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace norvak::shell {
namespace {

using Kind = ButtonInput::Kind;

ButtonInput input(unsigned number, Kind kind, std::uint32_t time_ms)
{
    ButtonInput made;
    made.number = number;
    made.kind = kind;
    made.time_ms = time_ms;
    made.x = 10;
    made.y = 20;
    return made;
}

TEST(SideButtonTracker, OnlyButtonsEightAndNineAreKeptFromTheEngine)
{
    for (const unsigned number : {1U, 2U, 3U, 4U, 5U, 6U, 7U, 10U}) {
        SideButtonTracker tracker(400, 5);
        EXPECT_FALSE(SideButtonTracker::keeps(number)) << number;
        EXPECT_FALSE(tracker.on_button(input(number, Kind::Press, 0))) << number;
        EXPECT_FALSE(tracker.on_button(input(number, Kind::Release, 1))) << number;
    }
}

TEST(SideButtonTracker, ASequenceGivesThePageItsButtonsAndClickCounts)
{
    // One step of a sequence, and what the page gets (none: kept, nothing sent).
    struct Step {
        ButtonInput input;
        std::optional<SideButton> button;
        ButtonAction action = ButtonAction::Press;
        unsigned buttons = 0;
        int click_count = 1;
    };
    constexpr unsigned kBack = 8;     // the page's buttons bit for back
    constexpr unsigned kForward = 16; // and for forward
    EXPECT_TRUE(SideButtonTracker::keeps(8));
    EXPECT_TRUE(SideButtonTracker::keeps(9));
    SideButtonTracker tracker(400, 5);
    ButtonInput with_primary = input(9, Kind::Press, 500);
    with_primary.primary = true;
    with_primary.modifiers.shift = true;
    for (const Step& step : std::initializer_list<Step>{
             {input(8, Kind::Press, 0), SideButton::Back, ButtonAction::Press, kBack, 1},
             {input(8, Kind::Release, 50), SideButton::Back, ButtonAction::Release, 0, 1},
             {input(8, Kind::Press, 100), SideButton::Back, ButtonAction::Press, kBack, 2},
             // GDK's double-click event after the second press: kept, not sent.
             {input(8, Kind::RepeatedClick, 100), std::nullopt},
             // Forward pressed while back is held: both in the mask.
             {with_primary, SideButton::Forward, ButtonAction::Press, 1 | kBack | kForward, 1},
             // A release reports its button's last press, which is forward's now.
             {input(8, Kind::Release, 550), SideButton::Back, ButtonAction::Release, kForward, 1},
             {input(9, Kind::Release, 600), SideButton::Forward, ButtonAction::Release, 0, 1},
             // Past the double-click time: a new sequence.
             {input(8, Kind::Press, 2000), SideButton::Back, ButtonAction::Press, kBack, 1},
         }) {
        const auto kept = tracker.on_button(step.input);
        ASSERT_TRUE(kept) << step.input.time_ms;
        ASSERT_EQ(kept->to_page.has_value(), step.button.has_value()) << step.input.time_ms;
        if (!step.button) continue;
        const SideButtonEvent& event = *kept->to_page;
        EXPECT_EQ(event.button, *step.button) << step.input.time_ms;
        EXPECT_EQ(event.action, step.action) << step.input.time_ms;
        EXPECT_EQ(event.buttons, step.buttons) << step.input.time_ms;
        EXPECT_EQ(event.click_count, step.click_count) << step.input.time_ms;
        EXPECT_EQ(event.x, step.input.x);
        EXPECT_EQ(event.y, step.input.y);
        EXPECT_EQ(event.modifiers.shift, step.input.modifiers.shift) << step.input.time_ms;
    }
}

} // namespace
} // namespace norvak::shell
