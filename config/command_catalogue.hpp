#pragma once

#include <span>
#include <string_view>

namespace norvak {

// The channel set carries large results to pages in pieces; its one command
// is open to every page.
inline constexpr std::string_view kChannelSetName = "__SHELL_CHANNEL__";
inline constexpr std::string_view kChannelFetchCommand = "plugin:__SHELL_CHANNEL__|fetch";

// Whether invocations can reach a set. The tray set has permissions but no
// native side in this shell.
enum class Routing { Registered, CatalogueOnly };

// One native command set: the single source of its command names for both
// the permission catalogue and the routing of invocations.
struct CommandSetDefinition {
    std::string_view name;
    // The permission manifest's name; empty for a set that has none.
    std::string_view manifest;
    Routing routing;
    // In ascending byte order.
    std::span<const std::string_view> commands;
    // The commands whose allow permission the manifest's default set lists, in its order.
    std::span<const std::string_view> default_commands;
};

// Every command set: first the registered ones in registration order, then
// the catalogue-only ones.
[[nodiscard]] std::span<const CommandSetDefinition> command_sets();

// The manifests whose default sets the "core" manifest gathers, in its order.
[[nodiscard]] std::span<const std::string_view> core_default_manifests();

} // namespace norvak
