#include "bridge/page_scripts.hpp"

#include "bridge/invocation_limits.hpp"
#include "bridge/page_json.hpp"

#include "bridge/page_script_templates.hpp"
#include "config/command_catalogue.hpp"
#include "shell/page_message.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <variant>

namespace norvak::bridge {

namespace {

using enum SlotKind;

// Each template with the fills it takes; a mismatch between a template's
// placeholders and its slots stops the build.
constexpr ScriptTemplate<1> kMessageChannel{templates::kMessageChannel, {{{Value, "channel_event"}}}};
constexpr ScriptTemplate<9> kMessageRelay{templates::kMessageRelay,
                                          {{{Value, "channel_event"},
                                            {Value, "message_handler"},
                                            {Value, "max_message_bytes"},
                                            {Value, "window_bytes"},
                                            {Value, "window_messages"},
                                            {Value, "max_bytes_in_flight"},
                                            {Value, "max_url_bytes"},
                                            {Value, "refused_too_large"},
                                            {Value, "refused_in_flight"}}}};
constexpr ScriptTemplate<0> kBridgeBase{templates::kBridgeBase, {}};
constexpr ScriptTemplate<11> kTransport{templates::kTransport,
                                        {{{Value, "invoke_key"},
                                          {Value, "os_name"},
                                          {Value, "channel_fetch_command"},
                                          {Raw, "payload_encoder"},
                                          {Value, "max_body_bytes"},
                                          {Value, "max_message_bytes"},
                                          {Value, "max_bytes_in_flight"},
                                          {Value, "body_too_large"},
                                          {Value, "message_too_large"},
                                          {Value, "too_many_in_flight"},
                                          {Value, "page_mark_name"}}}};
constexpr ScriptTemplate<0> kPayloadEncoder{templates::kPayloadEncoder, {}};
constexpr ScriptTemplate<2> kMetadata{templates::kMetadata, {{{Value, "window_label"}, {Value, "webview_label"}}}};
constexpr ScriptTemplate<5> kCoreBundle{templates::kCoreBundle,
                                        {{{Raw, "prototype_freeze"},
                                          {Raw, "pattern"},
                                          {Raw, "dispatcher"},
                                          {Raw, "core_interface"},
                                          {Raw, "event_dispatch"}}}};
constexpr ScriptTemplate<0> kPrototypeFreeze{templates::kPrototypeFreeze, {}};
constexpr ScriptTemplate<1> kPattern{templates::kPattern, {{{Value, "pattern"}}}};
constexpr ScriptTemplate<0> kDispatcher{templates::kDispatcher, {}};
constexpr ScriptTemplate<2> kCoreInterface{templates::kCoreInterface,
                                           {{{Value, "os_name"}, {Value, "local_scheme_form"}}}};
constexpr ScriptTemplate<2> kEventDispatch{templates::kEventDispatch,
                                           {{{Value, "listeners_object"}, {Value, "listeners_function"}}}};
constexpr ScriptTemplate<2> kPath{templates::kPath, {{{Value, "separator"}, {Value, "delimiter"}}}};
constexpr ScriptTemplate<1> kEventLayer{templates::kEventLayer, {{{Value, "listeners_object"}}}};
constexpr ScriptTemplate<1> kDragRegions{templates::kDragRegions, {{{Value, "os_name"}}}};
constexpr ScriptTemplate<0> kPrint{templates::kPrint, {}};
constexpr ScriptTemplate<1> kZoom{templates::kZoom, {{{Value, "os_name"}}}};

static_assert(slots_match(kMessageChannel));
static_assert(slots_match(kMessageRelay));
static_assert(slots_match(kBridgeBase));
static_assert(slots_match(kTransport));
static_assert(slots_match(kPayloadEncoder));
static_assert(slots_match(kMetadata));
static_assert(slots_match(kCoreBundle));
static_assert(slots_match(kPrototypeFreeze));
static_assert(slots_match(kPattern));
static_assert(slots_match(kDispatcher));
static_assert(slots_match(kCoreInterface));
static_assert(slots_match(kEventDispatch));
static_assert(slots_match(kPath));
static_assert(slots_match(kEventLayer));
static_assert(slots_match(kDragRegions));
static_assert(slots_match(kPrint));
static_assert(slots_match(kZoom));

// The JSON text of a value; texts that are not UTF-8 are repaired rather
// than refused, since none reaches here from a page.
std::string json_text(const nlohmann::json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_string(std::string_view text)
{
    return json_text(std::string(text));
}

std::string pattern_record(const SecurityPattern& pattern)
{
    struct Name {
        std::string_view operator()(const BrownfieldPattern&) const { return "brownfield"; }
        std::string_view operator()(const IsolationPattern&) const { return "isolation"; }
    };
    return json_text({{"pattern", std::visit(Name{}, pattern)}});
}

// Custom schemes are addressed as <form>://<scheme>.localhost/ on the
// platforms that need host names; the form follows the window's flag.
std::string_view local_scheme_form(const WindowDefinition& window)
{
    return window.use_https_scheme ? "https" : "http";
}

std::string core_bundle(const ConfigBundle& config, const WindowDefinition& window)
{
    const SecurityConfig& security = config.config.security;
    return fill_template(
        kCoreBundle,
        {security.freeze_object_prototype ? std::string(kPrototypeFreeze.text) : std::string(),
         fill_template(kPattern, {pattern_record(security.pattern)}), std::string(kDispatcher.text),
         fill_template(kCoreInterface, {json_string(kOsName), json_string(local_scheme_form(window))}),
         fill_template(kEventDispatch, {json_string(kListenersObjectGlobal), json_string(kListenersFunctionGlobal)})});
}

} // namespace

RunScripts assemble_run_scripts(const InvocationKey& key, const InvocationKey& channel, const ConfigBundle& config)
{
    const std::string channel_event = json_string(std::string(kChannelEventPrefix) + std::string(channel.text()));
    const auto& windows = config.config.windows;
    const bool zoom_wanted =
        std::ranges::any_of(windows, [](const WindowDefinition& window) { return window.zoom_hotkeys_enabled; });
    return RunScripts{
        .message_channel = fill_template(kMessageChannel, {channel_event}),
        .message_relay =
            fill_template(kMessageRelay, {channel_event, json_string(shell::kMessageHandlerName),
                                          std::to_string(kMaxChannelMessageBytes), std::to_string(kChannelWindowBytes),
                                          std::to_string(kChannelWindowMessages), std::to_string(kMaxPageBytesInFlight),
                                          std::to_string(kMaxRequestUrlBytes), json_string(shell::kRefusedTooLarge),
                                          json_string(shell::kRefusedInFlight)}),
        .transport =
            fill_template(kTransport, {json_string(key.text()), json_string(kOsName), json_string(kChannelFetchCommand),
                                       std::string(kPayloadEncoder.text), std::to_string(kMaxBodyBytes),
                                       std::to_string(kMaxChannelMessageBytes), std::to_string(kMaxPageBytesInFlight),
                                       json_string(body_too_large_text()), json_string(message_too_large_text()),
                                       json_string(too_many_in_flight_text()), json_string(kPageMarkName)}),
        .path = fill_template(kPath, {json_string(kPathSeparator), json_string(kPathDelimiter)}),
        .event_layer = fill_template(kEventLayer, {json_string(kListenersObjectGlobal)}),
        .drag_regions = fill_template(kDragRegions, {json_string(kOsName)}),
        .print = std::string(kPrint.text),
        .zoom = zoom_wanted ? std::optional(fill_template(kZoom, {json_string(kOsName)})) : std::nullopt,
    };
}

std::vector<std::string> web_view_scripts(const RunScripts& run, const ConfigBundle& config,
                                          const WindowDefinition& window, std::string_view webview_label)
{
    std::vector<std::string> scripts{
        run.message_channel,
        std::string(kBridgeBase.text),
        run.transport,
        fill_template(kMetadata, {json_string(window.label), json_string(webview_label)}),
        core_bundle(config, window),
        run.path,
        run.event_layer,
        run.drag_regions,
        run.print,
    };
    if (window.zoom_hotkeys_enabled && run.zoom) scripts.push_back(*run.zoom);
    return scripts;
}

} // namespace norvak::bridge
