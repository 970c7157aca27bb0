#pragma once

#include "command_set.hpp"
#include "event_delivery.hpp"
#include "event_registry.hpp"

namespace norvak::bridge {

// The set "event": listen, unlisten, emit and emit_to. It runs only for
// invocations the grant let through, and answers before handle() returns.
class EventCommandSet final : public CommandSet {
public:
    // The registry outlives the set.
    EventCommandSet(EventRegistry& registry, EvaluateInWebView evaluate);

    [[nodiscard]] std::string_view name() const override;
    bool handle(std::string_view command, InvocationRequest& request, ResultCallback& respond) const override;

private:
    [[nodiscard]] InvocationResult listen(std::string_view command, const InvocationRequest& request) const;
    [[nodiscard]] InvocationResult unlisten(std::string_view command, const InvocationRequest& request) const;
    [[nodiscard]] InvocationResult emit(std::string_view command, const InvocationRequest& request) const;
    [[nodiscard]] InvocationResult emit_to(std::string_view command, const InvocationRequest& request) const;

    EventRegistry& registry_;
    EvaluateInWebView evaluate_;
};

} // namespace norvak::bridge
