/*
 * Checks how desktop settings become a light or dark appearance: first the portal's number, then
 * that preference combined with the theme's name.
 */
#include "shell/desktop_appearance.hpp"

#include <gtest/gtest.h>

namespace norvak::shell {
namespace {

TEST(DesktopAppearance, OnlyThePortalsDarkValuePrefersDark)
{
    EXPECT_FALSE(prefers_dark(0));
    EXPECT_TRUE(prefers_dark(1));
    EXPECT_FALSE(prefers_dark(2));
    EXPECT_FALSE(prefers_dark(3));
}

TEST(DesktopAppearance, DarkByPreferenceOrByTheThemesName)
{
    struct Case {
        bool prefer_dark;
        std::string_view theme;
        Appearance appearance;
    };
    // The name counts by its ending "-dark": "dark" lacks the hyphen and "Adwaita-darker" goes on
    // after it, so both stay light. A dark preference is enough by itself, even with an empty
    // name.
    for (const Case& c : std::initializer_list<Case>{
             {false, "Adwaita", Appearance::Light},
             {false, "", Appearance::Light},
             {false, "Adwaita-dark", Appearance::Dark},
             {false, "dark", Appearance::Light},
             {false, "Adwaita-darker", Appearance::Light},
             {true, "Adwaita", Appearance::Dark},
             {true, "", Appearance::Dark},
         })
        EXPECT_EQ(appearance_of(c.prefer_dark, c.theme), c.appearance) << c.prefer_dark << " " << c.theme;
}

} // namespace
} // namespace norvak::shell
