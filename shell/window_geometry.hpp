#pragma once

#include "config/config.hpp"
#include "shell/platform.hpp"

#include <optional>

namespace norvak::shell {

struct WindowGeometry {
    double width = 0, height = 0;        // content size, logical points
    std::optional<LogicalRect> position; // absent: the window manager places the window
};

// Size and position of a new window from its definition. With `center` or
// `preventOverflow` the work area of the target display decides; the
// arithmetic is done in whole physical pixels.
[[nodiscard]] WindowGeometry place_window(const WindowDefinition& definition, const DisplayInfo& target);

// Window labels: letters, digits, "-", "/", ":" and "_" only.
[[nodiscard]] bool is_valid_window_label(std::string_view label);

} // namespace norvak::shell
