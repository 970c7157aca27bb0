#pragma once

#include "shell/renderer_choice.hpp"

namespace norvak::shell::gtk {

// Looks at the GPU render nodes in /dev/dri, the drivers sysfs names for
// them, and the engine's and Mesa's variables that change how pages are
// drawn. Opens and closes the nodes; takes well under a millisecond.
[[nodiscard]] GraphicsProbe probe_graphics();

} // namespace norvak::shell::gtk
