#pragma once

#include "invocation.hpp"

#include <string_view>

namespace norvak::bridge {

// A named table of native commands. Sets are shared by every web view and
// may be called from several of them, so any state they keep is their own
// to guard.
class CommandSet {
public:
    virtual ~CommandSet() = default;

    [[nodiscard]] virtual std::string_view name() const = 0;

    // Runs the command and answers through `respond` exactly once, now or
    // later on any thread, taking `respond` over. Returns false, leaving
    // `respond` untouched, when the set does not know the command.
    virtual bool handle(std::string_view command, InvocationRequest& request, ResultCallback& respond) const = 0;
};

} // namespace norvak::bridge
