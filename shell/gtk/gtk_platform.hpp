#pragma once

#include "config/config.hpp"
#include "shell/platform.hpp"

#include <memory>
#include <string>

namespace norvak::shell::gtk {

struct PlatformIdentity {
    std::string application_id;
    std::string application_name;
    WindowIcon icon;
};

// The GTK 3 + WebKitGTK implementation of the seam. Create it on the main
// thread before anything else touches GTK.
[[nodiscard]] std::unique_ptr<Platform> create_gtk_platform(const PlatformIdentity& identity);

} // namespace norvak::shell::gtk
