#pragma once

#include <string>

namespace norvak::bridge {

// What the invocation handling needs from its web view.
// Thread-safe: implementations carry the script to the web view on the main thread,
// and drop it harmlessly when the web view is gone.
struct PageChannel {
    virtual ~PageChannel() = default;
    virtual void evaluate_script(std::string script) = 0;
};

} // namespace norvak::bridge
