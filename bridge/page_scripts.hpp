#pragma once

#include "base/invocation_key.hpp"
#include "base/script_template.hpp"
#include "config/config.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvak::bridge {

// The page's message channel is an event of this type plus a secret of the
// run, dispatched on the window; only the shell's relay listens for it.
inline constexpr std::string_view kChannelEventPrefix = "shell-ipc-";
// This build's operating system, as page scripts know it.
inline constexpr std::string_view kOsName = "linux";
inline constexpr std::string_view kPathSeparator = "/";
inline constexpr std::string_view kPathDelimiter = ":";
// The bridge object's member, and the channel message's field, that holds
// the mark of the document a message came from.
inline constexpr std::string_view kPageMarkName = "__SHELL_PAGE__";
// The page globals of event delivery: the function the shell calls, and the
// registry of the page's listeners.
inline constexpr std::string_view kListenersFunctionGlobal = "__internal_unstable_listeners_function_id__";
inline constexpr std::string_view kListenersObjectGlobal = "__internal_unstable_listeners_object_id__";

// Scripts filled once per run: message channel (1), transport (3), path (6),
// event layer (7), drag regions (8), print (9), zoom (10), and the relay that
// runs in the shell's own script world.
struct RunScripts {
    std::string message_channel;
    std::string message_relay;
    std::string transport;
    std::string path;
    std::string event_layer;
    std::string drag_regions;
    std::string print;
    // Only when a configured window has its zoom hotkeys on.
    std::optional<std::string> zoom;
};

// The only script holding the key is the transport, in a private constant.
// The channel secret names the message channel's event.
[[nodiscard]] RunScripts assemble_run_scripts(const InvocationKey& key, const InvocationKey& channel,
                                              const ConfigBundle& config);

// Every user script of one web view in injection order: 1, 2, 3, 4, 5, 6, 7,
// 8, 9 (+10 when the window's zoom hotkeys are on). `run` must come from the
// same configuration.
[[nodiscard]] std::vector<std::string> web_view_scripts(const RunScripts& run, const ConfigBundle& config,
                                                        const WindowDefinition& window, std::string_view webview_label);

} // namespace norvak::bridge
