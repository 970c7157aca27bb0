#pragma once

#include "config/config.hpp"

namespace norvak {

// Builds the configuration on a dedicated thread with an 8 MiB stack and
// waits for it. A thread that cannot be created is an error; a configuration
// that cannot be built ends the process from that thread with the fatal
// report, so the report names it.
[[nodiscard]] Result<ConfigBundle> build_config_on_startup_thread(EmbeddedAssetTable assets);

} // namespace norvak
