#include "bridge/page_scripts.hpp"

#include "bridge/invocation_limits.hpp"
#include "bridge/page_json.hpp"

#include "base/local_schemes.hpp"
#include "bridge/page_script_templates.hpp"
#include "config/command_catalogue.hpp"
#include "shell/page_message.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <variant>

namespace norvak::bridge {

namespace {

// Each template with the fills it takes, by name; a mismatch between a
// template's placeholders and its slots stops the build.
using MessageChannel = ScriptTemplate<templates::kMessageChannel, Value<"channel_event">>;
using MessageRelay = ScriptTemplate<templates::kMessageRelay, Value<"channel_event">, Value<"message_handler">,
                                    Raw<"utf8_length">, Value<"max_message_bytes">, Value<"window_bytes">,
                                    Value<"window_messages">, Value<"max_bytes_in_flight">, Value<"max_url_bytes">>;
using BridgeBase = ScriptTemplate<templates::kBridgeBase>;
using Transport =
    ScriptTemplate<templates::kTransport, Value<"invoke_key">, Value<"os_name">, Value<"channel_fetch_command">,
                   Value<"invocation_scheme">, Raw<"payload_encoder">, Raw<"utf8_length">, Value<"max_body_bytes">,
                   Value<"max_message_bytes">, Value<"max_url_bytes">, Value<"max_bytes_in_flight">,
                   Value<"body_too_large">, Value<"message_too_large">, Value<"url_too_long">,
                   Value<"too_many_in_flight">, Value<"not_json">, Value<"page_mark_name">>;
using PayloadEncoder = ScriptTemplate<templates::kPayloadEncoder>;
using Utf8Length = ScriptTemplate<templates::kUtf8Length>;
using Metadata = ScriptTemplate<templates::kMetadata, Value<"window_label">, Value<"webview_label">>;
using CoreBundle = ScriptTemplate<templates::kCoreBundle, Raw<"prototype_freeze">, Raw<"pattern">, Raw<"dispatcher">,
                                  Raw<"core_interface">, Raw<"event_dispatch">>;
using PrototypeFreeze = ScriptTemplate<templates::kPrototypeFreeze>;
using Pattern = ScriptTemplate<templates::kPattern, Value<"pattern">>;
using Dispatcher = ScriptTemplate<templates::kDispatcher>;
using CoreInterface = ScriptTemplate<templates::kCoreInterface, Value<"os_name">, Value<"local_scheme_form">>;
using EventDispatch = ScriptTemplate<templates::kEventDispatch, Value<"listeners_object">, Value<"listeners_function">>;
using Path = ScriptTemplate<templates::kPath, Value<"separator">, Value<"delimiter">>;
using EventLayer = ScriptTemplate<templates::kEventLayer, Value<"listeners_object">>;
using DragRegions = ScriptTemplate<templates::kDragRegions, Value<"os_name">>;
using Print = ScriptTemplate<templates::kPrint>;
using Zoom = ScriptTemplate<templates::kZoom, Value<"os_name">>;

// The JSON text of a value; texts that are not UTF-8 are repaired rather
// than refused, since none reaches here from a page.
std::string json_text(const nlohmann::json& value)
{
    // Indent -1 gives compact text on one line; false keeps non-ASCII characters as they are,
    // unlike json_string_literal.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The result brings its own quotes: http becomes "http", ready for a Value slot.
std::string json_string(std::string_view text)
{
    return json_text(std::string(text));
}

// Writes {"pattern":"brownfield"} or the same with "isolation". A further alternative in the
// variant fails to compile until Name has an overload for it.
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
    return CoreBundle::fill(
        Raw<"prototype_freeze">(security.freeze_object_prototype ? PrototypeFreeze::fill() : std::string()),
        Raw<"pattern">(Pattern::fill(Value<"pattern">(pattern_record(security.pattern)))),
        Raw<"dispatcher">(Dispatcher::fill()),
        Raw<"core_interface">(CoreInterface::fill(Value<"os_name">(json_string(kOsName)),
                                                  Value<"local_scheme_form">(json_string(local_scheme_form(window))))),
        Raw<"event_dispatch">(EventDispatch::fill(Value<"listeners_object">(json_string(kListenersObjectGlobal)),
                                                  Value<"listeners_function">(json_string(kListenersFunctionGlobal)))));
}

} // namespace

RunScripts assemble_run_scripts(const InvocationKey& key, const InvocationKey& channel, const ConfigBundle& config)
{
    const std::string channel_event = json_string(std::string(kChannelEventPrefix) + std::string(channel.text()));
    const auto& windows = config.config.windows;
    const bool zoom_wanted =
        std::ranges::any_of(windows, [](const WindowDefinition& window) { return window.zoom_hotkeys_enabled; });
    const std::string os_name = json_string(kOsName);
    return RunScripts{
        .message_channel = MessageChannel::fill(Value<"channel_event">(channel_event)),
        .message_relay = MessageRelay::fill(
            Value<"channel_event">(channel_event), Value<"message_handler">(json_string(shell::kMessageHandlerName)),
            Raw<"utf8_length">(Utf8Length::fill()), Value<"max_message_bytes">(std::to_string(kMaxChannelMessageBytes)),
            Value<"window_bytes">(std::to_string(kChannelWindowBytes)),
            Value<"window_messages">(std::to_string(kChannelWindowMessages)),
            Value<"max_bytes_in_flight">(std::to_string(kMaxPageBytesInFlight)),
            Value<"max_url_bytes">(std::to_string(kMaxFrameUrlBytes))),
        .transport = Transport::fill(
            Value<"invoke_key">(json_string(key.text())), Value<"os_name">(os_name),
            Value<"channel_fetch_command">(json_string(kChannelFetchCommand)),
            Value<"invocation_scheme">(json_string(kInvocationScheme)), Raw<"payload_encoder">(PayloadEncoder::fill()),
            Raw<"utf8_length">(Utf8Length::fill()), Value<"max_body_bytes">(std::to_string(kMaxBodyBytes)),
            Value<"max_message_bytes">(std::to_string(kMaxChannelMessageBytes)),
            Value<"max_url_bytes">(std::to_string(kMaxFrameUrlBytes)),
            Value<"max_bytes_in_flight">(std::to_string(kMaxPageBytesInFlight)),
            Value<"body_too_large">(json_string(body_too_large_text())),
            Value<"message_too_large">(json_string(message_too_large_text())),
            Value<"url_too_long">(json_string(url_too_long_text())),
            Value<"too_many_in_flight">(json_string(too_many_in_flight_text())),
            Value<"not_json">(json_string(payload_not_json_text())),
            Value<"page_mark_name">(json_string(kPageMarkName))),
        .path = Path::fill(Value<"separator">(json_string(kPathSeparator)),
                           Value<"delimiter">(json_string(kPathDelimiter))),
        .event_layer = EventLayer::fill(Value<"listeners_object">(json_string(kListenersObjectGlobal))),
        .drag_regions = DragRegions::fill(Value<"os_name">(os_name)),
        .print = Print::fill(),
        .zoom = zoom_wanted ? std::optional(Zoom::fill(Value<"os_name">(os_name))) : std::nullopt,
    };
}

std::vector<std::string> web_view_scripts(const RunScripts& run, const ConfigBundle& config,
                                          const WindowDefinition& window, std::string_view webview_label)
{
    std::vector<std::string> scripts{
        run.message_channel,
        BridgeBase::fill(),
        run.transport,
        Metadata::fill(Value<"window_label">(json_string(window.label)),
                       Value<"webview_label">(json_string(webview_label))),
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
