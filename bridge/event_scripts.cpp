#include "event_scripts.hpp"

#include "page_json.hpp"
#include "page_scripts.hpp"
#include "run_callback_script.hpp"

namespace norvak::bridge {

// Every piece of page-chosen text reaches these scripts as JSON written in
// ASCII, so no byte of it can end a literal or a line.
std::string listener_registration_script(std::string_view event, ListenerId id, const ListenerTarget& target,
                                         CallbackId handler)
{
    const nlohmann::json entry = {{"target", listener_target_json(target)}, {"handlerId", handler}};
    return "(function () {\n"
           "const name = " + json_string_literal(kListenersObjectGlobal) + ";\n"
           "if (window[name] === undefined) Object.defineProperty(window, name, { value: Object.create(null) });\n"
           "const registry = window[name];\n"
           "const event = " + json_string_literal(event) + ";\n"
           "if (registry[event] === undefined) Object.defineProperty(registry, event, { value: Object.create(null) });\n"
           "Object.defineProperty(registry[event], " + std::to_string(id) + ", { value: " +
           entry.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + ", configurable: true });\n"
           "})();";
}

Result<std::string> event_data_script(std::string_view event, const nlohmann::json& payload)
{
    try {
        const nlohmann::json data = {{"event", event}, {"payload", payload}};
        return callback_data(data.dump(-1, ' ', true));
    } catch (const nlohmann::json::exception& error) {
        return fail("json", error.what());
    }
}

std::string event_delivery_script(std::string_view event_data, std::span<const ListenerId> ids)
{
    std::string list = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) list += ',';
        list += std::to_string(ids[i]);
    }
    list += ']';
    return "(function () {\n"
           "const deliver = window[" + json_string_literal(kListenersFunctionGlobal) + "];\n"
           "if (typeof deliver === 'function') deliver(" + std::string(event_data) + ", " + list + ");\n"
           "})();";
}

} // namespace norvak::bridge
