/*
 * Pins down how place_window turns a window definition and a display into a size and an optional
 * position, and which labels is_valid_window_label accepts. Each placement test builds a
 * definition through the window helper, sets just the fields it is about, and compares the
 * resulting geometry exactly. The display is given as two rectangles and a scale, and the expected
 * values follow from the second rectangle, the work area.
 */
#include "shell/window_geometry.hpp"

#include <gtest/gtest.h>

namespace norvak::shell {
namespace {

// Center, position and overflow settings keep their defaults, so a test shows every field it
// depends on.
WindowDefinition window(double width, double height)
{
    WindowDefinition definition;
    definition.width = width;
    definition.height = height;
    return definition;
}

TEST(PlaceWindow, LeavesPlacementToTheWindowManagerWithoutCenterOrPosition)
{
    const auto geometry = place_window(window(480, 900), {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1});
    EXPECT_EQ(geometry.width, 480);
    EXPECT_EQ(geometry.height, 900);
    EXPECT_FALSE(geometry.position);
}

TEST(PlaceWindow, CentersOnTheWorkAreaInWholePhysicalPixels)
{
    struct Case {
        const char* name;
        double width, height;
        LogicalRect area;
        double scale;
        bool prevent_overflow;
        double x, y, expected_width, expected_height;
    };
    // In the first case x is (1920 - 480) / 2 = 720 and y is (1040 - 900) / 2 = 70. An odd
    // remainder, 719.5, goes down to 719, and an area starting at y 40 moves 70 to 110.
    for (const Case& c : std::initializer_list<Case>{
             {"fits", 480, 900, {0, 0, 1920, 1040}, 1, false, 720, 70, 480, 900},
             {"odd remainder floors", 481, 901, {0, 0, 1920, 1040}, 1, false, 719, 69, 481, 901},
             {"offset work area", 480, 900, {0, 40, 1920, 1040}, 1, false, 720, 110, 480, 900},
             {"scale two", 480, 900, {0, 0, 1920, 1040}, 2, false, 720, 70, 480, 900},
             // Larger than the work area: the formula goes negative as stated.
             {"too tall", 480, 900, {0, 0, 1280, 600}, 1, false, 400, -150, 480, 900},
             {"too tall, shrunk first", 480, 900, {0, 0, 1280, 600}, 1, true, 400, 0, 480, 600},
         }) {
        WindowDefinition definition = window(c.width, c.height);
        definition.center = true;
        if (c.prevent_overflow) definition.prevent_overflow = true;
        const auto geometry = place_window(definition, {c.area, c.area, c.scale});
        // Stops the test before the lines below dereference an empty optional.
        ASSERT_TRUE(geometry.position) << c.name;
        EXPECT_EQ(geometry.position->x, c.x) << c.name;
        EXPECT_EQ(geometry.position->y, c.y) << c.name;
        EXPECT_EQ(geometry.width, c.expected_width) << c.name;
        EXPECT_EQ(geometry.height, c.expected_height) << c.name;
    }
}

TEST(PlaceWindow, ShrinksToTheWorkAreaLessTheMargin)
{
    WindowDefinition definition = window(2000, 900);
    // The width limit is 1920 - 100 = 1820, which cuts 2000. The height limit is 1040 - 50 = 990,
    // so 900 stays.
    definition.prevent_overflow = OverflowMargin{100, 50};
    const auto geometry = place_window(definition, {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1});
    EXPECT_EQ(geometry.width, 1820);
    EXPECT_EQ(geometry.height, 900);
    EXPECT_FALSE(geometry.position);
}

TEST(PlaceWindow, UsesAGivenPosition)
{
    WindowDefinition definition = window(480, 900);
    definition.x = 10;
    definition.y = 20;
    // An empty display shows that a given position needs no areas to be worked out from.
    const auto geometry = place_window(definition, {});
    ASSERT_TRUE(geometry.position);
    EXPECT_EQ(geometry.position->x, 10);
    EXPECT_EQ(geometry.position->y, 20);
}

TEST(WindowLabel, AllowsOnlyLettersDigitsAndFourMarks)
{
    // The empty label counts as valid.
    for (std::string_view good : {"main", "a-b/c:d_e", "Main2", ""})
        EXPECT_TRUE(is_valid_window_label(good)) << good;
    // The last entry shows that letters means ASCII letters only.
    for (std::string_view bad : {"two words", "a.b", "a|b", "tab\t", "ä"})
        EXPECT_FALSE(is_valid_window_label(bad)) << bad;
}

} // namespace
} // namespace norvak::shell
