#pragma once

#include "app/config.hpp"
#include "app/invocation_key.hpp"
#include "bridge/script_template.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvak::bridge {

// The global under which the web process offers every frame its native post
// function; the message channel script takes it and removes it.
inline constexpr std::string_view kNativePostGlobal = "__SHELL_IPC_POST__";
// This build's operating system, as page scripts know it.
inline constexpr std::string_view kOsName = "linux";
inline constexpr std::string_view kPathSeparator = "/";
inline constexpr std::string_view kPathDelimiter = ":";
inline constexpr std::string_view kChannelFetchCommand = "plugin:__SHELL_CHANNEL__|fetch";
// The page globals of event delivery: the function the shell calls, and the
// registry of the page's listeners.
inline constexpr std::string_view kListenersFunctionGlobal = "__internal_unstable_listeners_function_id__";
inline constexpr std::string_view kListenersObjectGlobal = "__internal_unstable_listeners_object_id__";

// Scripts filled once per run: message channel (1), transport (3), path (6),
// event layer (7), drag regions (8), print (9), zoom (10).
struct RunScripts {
    std::string message_channel;
    std::string transport;
    std::string path;
    std::string event_layer;
    std::string drag_regions;
    std::string print;
    // Only when a configured window has its zoom hotkeys on.
    std::optional<std::string> zoom;
};

// The only script holding the key is the transport, in a private constant.
[[nodiscard]] RunScripts assemble_run_scripts(const InvocationKey& key, const ConfigBundle& config);

// Every user script of one web view in injection order: 1, 2, 3, 4, 5, 6, 7,
// 8, 9 (+10 when the window's zoom hotkeys are on). `run` must come from the
// same configuration.
[[nodiscard]] std::vector<std::string> web_view_scripts(const RunScripts& run, const ConfigBundle& config,
                                                        const WindowDefinition& window,
                                                        std::string_view webview_label);

} // namespace norvak::bridge
