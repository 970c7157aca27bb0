#pragma once

#include "channel_commands.hpp"
#include "command_set.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace norvak::bridge {

// The native command sets invocations are routed to, by name. Built at the
// start on the main thread, then shared read-only by every web view.
class CommandRegistry {
public:
    // The sets this shell registers, in their order: each knows no command
    // of its own except the channel set, whose fetch reads `channel_data`.
    [[nodiscard]] static CommandRegistry create(const std::shared_ptr<ChannelDataQueue>& channel_data);

    // Adds the set, replacing a registered one of the same name; how a set
    // with real commands (the event set) takes its place.
    void add(std::shared_ptr<const CommandSet> set);

    // The set with that name, or null.
    [[nodiscard]] const CommandSet* find(std::string_view name) const;

private:
    CommandRegistry() = default;

    std::vector<std::shared_ptr<const CommandSet>> sets_;
};

} // namespace norvak::bridge
