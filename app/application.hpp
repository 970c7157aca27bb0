#pragma once

#include "config/config.hpp"

#include <functional>

namespace norvak {

namespace shell {
class Shell;
}
namespace bridge {
class EventRegistry;
}

// What a test program built from the same parts may change; the shipped
// program passes none.
struct ApplicationVariant {
    // Runs on the finished configuration, before anything reads it.
    std::function<void(ConfigBundle&)> adjust_config;
    // Runs once the shell exists, before the loop starts.
    std::function<void(shell::Shell&, bridge::EventRegistry&)> before_run;
};

// The whole program: prepares the process, builds everything compiled in,
// runs the shell's loop and returns its exit status. A start failure ends
// the process with the fatal report.
[[nodiscard]] int run_application(const ApplicationVariant& variant = {});

} // namespace norvak
