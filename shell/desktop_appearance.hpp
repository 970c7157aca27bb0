#pragma once

#include "shell/platform.hpp"

#include <cstdint>
#include <string_view>

namespace norvak::shell {

// Whether the desktop portal's color-scheme value (0 no preference, 1 dark,
// 2 light) asks for the dark variant of the theme: only 1 does.
[[nodiscard]] bool prefers_dark(std::uint32_t color_scheme);

// The appearance windows report: dark when the dark variant is preferred or
// the theme is a dark one by name ("Adwaita-dark").
[[nodiscard]] Appearance appearance_of(bool prefer_dark, std::string_view theme_name);

} // namespace norvak::shell
