#pragma once

#include "command_registry.hpp"
#include "invocation.hpp"

#include "config/permissions.hpp"

#include <string>

namespace norvak::bridge {

// Where an invocation comes from and what may answer it; the labels are
// those of the web view whose handler received it.
struct DispatchContext {
    const PermissionGrant& grant;
    const CommandRegistry& commands;
    std::string_view window_label;
    std::string_view webview_label;
};

// Checks a request whose key has been checked against the grant, routes it
// to its command set and answers through `respond`: at once with a refusal,
// or whenever the set completes.
void dispatch(const DispatchContext& context, InvocationRequest request, ResultCallback respond);

} // namespace norvak::bridge
