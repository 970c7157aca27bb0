#include "event_scripts.hpp"

#include "base/script_template.hpp"
#include "page_scripts.hpp"
#include "run_callback_script.hpp"

namespace norvak::bridge {
namespace {

// Every fill is JSON written in ASCII, or a number, so nothing a page chose
// can end a literal or a line.
constexpr std::string_view kRegisterListenerText = R"js((function () {
    const name = @@raw:registry@@;
    if (window[name] === undefined) Object.defineProperty(window, name, { value: Object.create(null) });
    const registry = window[name];
    const event = @@raw:event@@;
    if (registry[event] === undefined) Object.defineProperty(registry, event, { value: Object.create(null) });
    Object.defineProperty(registry[event], @@raw:id@@, { value: @@raw:entry@@, configurable: true });
})();)js";
using RegisterListener = ScriptTemplate<kRegisterListenerText, Raw<"registry">, Raw<"event">, Raw<"id">, Raw<"entry">>;

constexpr std::string_view kDeliverEventText = R"js((function () {
    const deliver = window[@@raw:function@@];
    if (typeof deliver === 'function') deliver(@@raw:data@@, @@raw:ids@@);
})();)js";
using DeliverEvent = ScriptTemplate<kDeliverEventText, Raw<"function">, Raw<"data">, Raw<"ids">>;

// Escapes everything outside ASCII and swaps invalid UTF-8 for U+FFFD instead of throwing.
std::string ascii_json(const nlohmann::json& value)
{
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string listener_registration_script(std::string_view event, ListenerId id, const ListenerTarget& target,
                                         CallbackId handler)
{
    const nlohmann::json entry = {{"target", listener_target_json(target)}, {"handlerId", handler}};
    return RegisterListener::fill(Raw<"registry">(ascii_json(kListenersObjectGlobal)), Raw<"event">(ascii_json(event)),
                                  Raw<"id">(std::to_string(id)), Raw<"entry">(ascii_json(entry)));
}

Result<std::string> event_data_script(std::string_view event, const nlohmann::json& payload)
{
    try {
        const nlohmann::json data = {{"event", event}, {"payload", payload}};
        // Unlike ascii_json(), this dump uses the strict default and throws on invalid UTF-8, so
        // the emission fails rather than carrying altered text.
        return callback_data(data.dump(-1, ' ', true));
    } catch (const nlohmann::json::exception& error) {
        return fail("json", error.what());
    }
}

std::string event_delivery_script(std::string_view event_data, std::span<const ListenerId> ids)
{
    return DeliverEvent::fill(Raw<"function">(ascii_json(kListenersFunctionGlobal)),
                              Raw<"data">(std::string(event_data)), Raw<"ids">(nlohmann::json(ids).dump()));
}

} // namespace norvak::bridge
