/*
 * Turns the command tables into a catalogue of permissions and decides which allow entries let a
 * page run a command. These are separate paths: check_access reads only the allow and deny maps
 * and never the catalogue. resolve_permission_grant fills in the catalogue alone, so with its
 * grant check_access returns nothing for any command.
 */
#include "permissions.hpp"

#include "command_catalogue.hpp"

#include <algorithm>
#include <fnmatch.h>

namespace norvak {
namespace {

// Permission names use hyphens where commands use underscores: "allow-" and "set_title" give
// "allow-set-title".
std::string permission_name(std::string_view prefix, std::string_view command)
{
    std::string name(prefix);
    name += command;
    std::ranges::replace(name, '_', '-');
    return name;
}

// Makes an allow and a deny entry per command; the entries keep the command's own spelling, while
// keys and identifiers use the hyphenated one.
PermissionManifest manifest_of(const CommandSetDefinition& set)
{
    PermissionManifest manifest;
    for (std::string_view command : set.commands) {
        PermissionEntry& allow = manifest.permissions[permission_name("allow-", command)];
        allow.identifier = permission_name("allow-", command);
        allow.allowed_commands.emplace_back(command);
        PermissionEntry& deny = manifest.permissions[permission_name("deny-", command)];
        deny.identifier = permission_name("deny-", command);
        deny.denied_commands.emplace_back(command);
    }
    PermissionSet defaults;
    defaults.identifier = "default";
    for (std::string_view command : set.default_commands)
        defaults.permissions.push_back(permission_name("allow-", command));
    manifest.default_set = std::move(defaults);
    return manifest;
}

bool matches_pattern(const std::string& pattern, std::string_view text)
{
    // fnmatch needs null-terminated text, which a string_view does not promise. With no flags set,
    // a '*' also matches slashes, so it can span several parts of a URL.
    std::string subject(text);
    return fnmatch(pattern.c_str(), subject.c_str(), 0) == 0;
}

// An empty pattern list matches nothing.
bool matches_any(const std::vector<std::string>& patterns, std::string_view text)
{
    return std::ranges::any_of(patterns, [&](const std::string& pattern) { return matches_pattern(pattern, text); });
}

bool fits_origin(const GrantEntry& entry, const Origin& origin)
{
    if (entry.origin_kind != origin.kind) return false;
    switch (origin.kind) {
    case OriginKind::Local:
        return true;
    case OriginKind::Remote:
        return matches_pattern(entry.url_pattern, origin.url.text());
    }
    return false;
}

} // namespace

PermissionCatalogue build_permission_catalogue()
{
    PermissionCatalogue catalogue;
    // Skips the channel set, whose manifest name is empty.
    for (const CommandSetDefinition& set : command_sets())
        if (!set.manifest.empty()) catalogue.emplace(std::string(set.manifest), manifest_of(set));

    PermissionSet core_defaults;
    core_defaults.identifier = "default";
    for (std::string_view manifest : core_default_manifests())
        core_defaults.permissions.push_back(std::string(manifest) + ":default");
    // Indexing creates the "core" manifest, which holds a default set but no permissions of its
    // own.
    catalogue["core"].default_set = std::move(core_defaults);
    return catalogue;
}

Result<PermissionGrant> resolve_permission_grant(std::span<const Capability> capabilities)
{
    if (!capabilities.empty())
        return fail("permissions", "capability \"" + capabilities.front().identifier +
                                       "\" cannot be resolved: this shell grants no permissions");
    PermissionGrant grant;
    grant.catalogue = build_permission_catalogue();
    return grant;
}

std::vector<GrantEntry> check_access(const PermissionGrant& grant, std::string_view command,
                                     std::string_view window_label, std::string_view webview_label,
                                     const Origin& origin)
{
    // Runs before the allow entries are read, so a fitting denial wins over any of them.
    if (auto denied = grant.deny.find(command); denied != grant.deny.end())
        if (std::ranges::any_of(denied->second, [&](const GrantEntry& entry) { return fits_origin(entry, origin); }))
            return {};

    std::vector<GrantEntry> kept;
    if (auto allowed = grant.allow.find(command); allowed != grant.allow.end()) {
        for (const GrantEntry& entry : allowed->second) {
            // One matching label is enough, so an entry with empty webview_patterns can still fit
            // through its window_patterns.
            bool label_fits =
                matches_any(entry.webview_patterns, webview_label) || matches_any(entry.window_patterns, window_label);
            if (fits_origin(entry, origin) && label_fits) kept.push_back(entry);
        }
    }
    return kept;
}

} // namespace norvak
