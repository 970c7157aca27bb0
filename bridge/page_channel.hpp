#pragma once

#include "shell/page_id.hpp"

#include <string>

namespace norvak::bridge {

// What the invocation handling needs from its web view.
// Thread-safe: implementations carry the script to the web view on the main
// thread, and drop it harmlessly when the web view is gone or shows another
// page than `page` by then.
struct PageChannel {
    virtual ~PageChannel() = default;
    virtual void evaluate_script(shell::PageId page, std::string script) = 0;
};

} // namespace norvak::bridge
