#pragma once

#include "config.hpp"

namespace norvak {

// The application's icon at window-icon size, from the program's constant data.
[[nodiscard]] WindowIcon default_window_icon();

} // namespace norvak
