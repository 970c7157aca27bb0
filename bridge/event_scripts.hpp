#pragma once

#include "event_registry.hpp"
#include "invocation.hpp"

#include "base/error.hpp"

#include <span>
#include <string>
#include <string_view>

namespace norvak::bridge {

// The script that enters one listener into the page-side registry, creating
// the registry and the event's object on first use.
[[nodiscard]] std::string listener_registration_script(std::string_view event, ListenerId id,
                                                       const ListenerTarget& target, CallbackId handler);

// The page's eventData, {"event": …, "payload": …}, as script text; an error
// when the payload cannot be written as JSON (a string that is not UTF-8).
[[nodiscard]] Result<std::string> event_data_script(std::string_view event, const nlohmann::json& payload);

// The call of the page's delivery function with that eventData and ids; a
// page without the function ignores it.
[[nodiscard]] std::string event_delivery_script(std::string_view event_data, std::span<const ListenerId> ids);

} // namespace norvak::bridge
