#pragma once

#include "base/error.hpp"
#include "base/url.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norvak {

// A configured capability: which permissions it would grant to which windows.
struct Capability {
    std::string identifier;
};

// One permission of a command set's manifest.
struct PermissionEntry {
    std::string identifier;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::optional<std::string> description;
    // Scope values are JSON documents, kept as their text.
    std::optional<std::vector<std::string>> allowed_scope;
    std::optional<std::vector<std::string>> denied_scope;
    // Absent means every platform.
    std::optional<std::vector<std::string>> platforms;
    std::optional<std::uint32_t> version;
};

// A named list of permission references: "allow-version" inside a set's own
// manifest, "core:path:default" inside the "core" manifest.
struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;
};

struct PermissionManifest {
    std::optional<PermissionSet> default_set;
    std::map<std::string, PermissionEntry> permissions;
    std::map<std::string, PermissionSet> named_sets;
    std::optional<std::string> global_scope_description;
};

// Manifest name ("core:window") -> manifest, in byte order of the name.
using PermissionCatalogue = std::map<std::string, PermissionManifest>;

enum class OriginKind { Local, Remote };

// The page an invocation comes from.
struct Origin {
    OriginKind kind;
    Url url;
};

// One resolved allowance or denial of one command.
struct GrantEntry {
    OriginKind origin_kind = OriginKind::Local;
    // For remote entries: a shell-style wildcard pattern over the whole URL text.
    std::string url_pattern;
    // Shell-style wildcard patterns over the whole, case-sensitive label.
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
    std::optional<std::uint64_t> scope;
};

// Scope data are JSON documents, kept as their text.
using ScopeMap = std::map<std::uint64_t, std::string>;

// Which commands pages may run. Built once at the start, then read-only and
// shared between threads without a lock.
struct PermissionGrant {
    // Keyed by the full command name, "plugin:window|set_title".
    std::map<std::string, std::vector<GrantEntry>, std::less<>> allow;
    std::map<std::string, std::vector<GrantEntry>, std::less<>> deny;
    ScopeMap command_scopes;
    ScopeMap global_scopes;
    PermissionCatalogue catalogue;
};

// The manifests of every command set and the "core" manifest of their defaults.
[[nodiscard]] PermissionCatalogue build_permission_catalogue();

// Resolves the configured capabilities into a grant. This shell resolves
// none, so any capability is an error rather than silently granting nothing.
[[nodiscard]] Result<PermissionGrant> resolve_permission_grant(std::span<const Capability> capabilities);

// The allow entries that let this page run the command; empty means refused.
// A fitting deny entry refuses whatever the labels.
[[nodiscard]] std::vector<GrantEntry> check_access(const PermissionGrant& grant, std::string_view command,
                                                   std::string_view window_label, std::string_view webview_label,
                                                   const Origin& origin);

} // namespace norvak
