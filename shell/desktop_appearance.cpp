/*
 * Pure light-or-dark rules; the suffix test is case-sensitive, so a theme "Foo-Dark" alone gives
 * Light.
 */
#include "desktop_appearance.hpp"

namespace norvak::shell {

bool prefers_dark(std::uint32_t color_scheme)
{
    return color_scheme == 1;
}

Appearance appearance_of(bool prefer_dark, std::string_view theme_name)
{
    return prefer_dark || theme_name.ends_with("-dark") ? Appearance::Dark : Appearance::Light;
}

} // namespace norvak::shell
