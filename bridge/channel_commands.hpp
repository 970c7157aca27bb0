#pragma once

#include "command_set.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace norvak::bridge {

// Response data waiting for a page to fetch it, keyed by channel id.
// Filled from any thread, emptied by the fetch command.
class ChannelDataQueue {
public:
    void put(std::uint32_t id, Bytes data);
    // Removes and returns the entry, if there is one.
    [[nodiscard]] std::optional<Bytes> take(std::uint32_t id);

private:
    std::mutex mutex_;
    std::unordered_map<std::uint32_t, Bytes> entries_;
};

// The channel set: its one command, fetch, hands a page the queued data
// named by the request's Shell-Channel-Id header.
class ChannelCommandSet final : public CommandSet {
public:
    explicit ChannelCommandSet(std::shared_ptr<ChannelDataQueue> queue) : queue_(std::move(queue)) {}

    [[nodiscard]] std::string_view name() const override;
    bool handle(std::string_view command, InvocationRequest& request, ResultCallback& respond) const override;

private:
    std::shared_ptr<ChannelDataQueue> queue_;
};

} // namespace norvak::bridge
