/*
 * Writes the JavaScript that enters listeners into the page's registry and calls its delivery
 * function. Values are turned into JSON or numbers and put into fixed templates. The event data is
 * made separately from the delivery call, so one emission serialises its payload once and reuses
 * the text for each web view.
 */
#include "event_scripts.hpp"

#include "page_scripts.hpp"
#include "run_callback_script.hpp"
#include "script_template.hpp"

namespace norvak::bridge {
namespace {

using enum SlotKind;

// Every fill is JSON written in ASCII, or a number, so nothing a page chose
// can end a literal or a line.
constexpr ScriptTemplate<4> kRegisterListener{R"js((function () {
    const name = @@raw:registry@@;
    if (window[name] === undefined) Object.defineProperty(window, name, { value: Object.create(null) });
    const registry = window[name];
    const event = @@raw:event@@;
    if (registry[event] === undefined) Object.defineProperty(registry, event, { value: Object.create(null) });
    Object.defineProperty(registry[event], @@raw:id@@, { value: @@raw:entry@@, configurable: true });
})();)js",
                                              {{{Raw, "registry"}, {Raw, "event"}, {Raw, "id"}, {Raw, "entry"}}}};
static_assert(slots_match(kRegisterListener));

constexpr ScriptTemplate<3> kDeliverEvent{R"js((function () {
    const deliver = window[@@raw:function@@];
    if (typeof deliver === 'function') deliver(@@raw:data@@, @@raw:ids@@);
})();)js",
                                          {{{Raw, "function"}, {Raw, "data"}, {Raw, "ids"}}}};
static_assert(slots_match(kDeliverEvent));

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
    // The fills follow the slot order of the template: registry, event, id, entry. The page-side
    // objects have no prototype, so an event named "constructor" starts out undefined like any
    // other.
    return fill_template(kRegisterListener, {ascii_json(kListenersObjectGlobal), ascii_json(event), std::to_string(id),
                                             ascii_json(entry)});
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
    // `event_data` goes in as it stands and must come from event_data_script(); ids 3 and 7 become
    // [3,7].
    return fill_template(kDeliverEvent,
                         {ascii_json(kListenersFunctionGlobal), std::string(event_data), nlohmann::json(ids).dump()});
}

} // namespace norvak::bridge
