/*
 * Pins down the command sets, the permission catalogue and the step from capabilities to a grant.
 * The sets name the commands and say how they are routed. The catalogue holds manifests with an
 * allow and a deny permission per command plus a default set, and a resolved grant carries that
 * catalogue next to its allow and deny maps. Counts and orders are written out as literals, so a
 * command added to a manifest changes the totals here as well.
 */
#include "config/command_catalogue.hpp"
#include "config/permissions.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace norvak {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST(PermissionCatalogue, HoldsTenManifestsWithTwoPermissionsPerCommand)
{
    PermissionCatalogue catalogue = build_permission_catalogue();
    std::vector<std::string> names;
    std::size_t commands = 0, permissions = 0;
    for (const auto& [name, manifest] : catalogue) {
        names.push_back(name);
        permissions += manifest.permissions.size();
        for (const auto& [identifier, entry] : manifest.permissions) {
            SCOPED_TRACE(identifier);
            EXPECT_EQ(entry.identifier, identifier);
            // Only the allow side is counted, so a command with its allow and deny pair counts
            // once.
            commands += entry.allowed_commands.size();
            // Exactly one command stands on exactly one side, and the next check ties the "allow-"
            // prefix to the allowed side.
            EXPECT_EQ(entry.allowed_commands.size() + entry.denied_commands.size(), 1u);
            EXPECT_EQ(identifier.starts_with("allow-"), entry.allowed_commands.size() == 1);
        }
        // This must be an ASSERT because the default set is dereferenced right after it.
        ASSERT_TRUE(manifest.default_set);
        EXPECT_EQ(manifest.default_set->identifier, "default");
        EXPECT_TRUE(manifest.named_sets.empty());
        EXPECT_FALSE(manifest.global_scope_description);
        // The default set of "core" refers to the default sets of other manifests, and "core" has
        // no permissions of its own, so this lookup would fail for it.
        if (name == "core") continue;
        for (const std::string& reference : manifest.default_set->permissions)
            EXPECT_TRUE(manifest.permissions.contains(reference)) << name << " " << reference;
    }
    // ElementsAre compares the order too, so the catalogue has to iterate alphabetically.
    EXPECT_THAT(names, ElementsAre("core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                                   "core:resources", "core:tray", "core:webview", "core:window"));
    EXPECT_EQ(commands, 163u);
    // Two permissions for each of the 163 commands make 326.
    EXPECT_EQ(permissions, 326u);
    EXPECT_TRUE(catalogue.at("core").permissions.empty());
}

TEST(PermissionCatalogue, NamesPermissionsAfterTheirCommands)
{
    PermissionCatalogue catalogue = build_permission_catalogue();
    const PermissionManifest& window = catalogue.at("core:window");
    // These are 78 window commands, each with an allow and a deny permission.
    EXPECT_EQ(window.permissions.size(), 156u);
    EXPECT_THAT(window.permissions.at("allow-set-title").allowed_commands, ElementsAre("set_title"));
    EXPECT_THAT(window.permissions.at("deny-set-title").denied_commands, ElementsAre("set_title"));
    // Identifiers turn the underscores of a command into hyphens, while the command stored inside
    // keeps them.
    EXPECT_THAT(catalogue.at("core:menu").permissions.at("allow-set-as-windows-menu-for-nsapp").allowed_commands,
                ElementsAre("set_as_windows_menu_for_nsapp"));
    EXPECT_EQ(window.default_set->permissions.size(), 28u);
    EXPECT_EQ(window.default_set->permissions.back(), "allow-internal-toggle-maximize");
}

TEST(PermissionCatalogue, KeepsTheDefaultSetsInTheirOrder)
{
    PermissionCatalogue catalogue = build_permission_catalogue();
    // Image comes before resources here, but after it in the registration order checked further
    // down, so neither list can stand in for the other.
    EXPECT_THAT(catalogue.at("core").default_set->permissions,
                ElementsAre("core:path:default", "core:event:default", "core:window:default", "core:webview:default",
                            "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
                            "core:tray:default"));
    EXPECT_THAT(catalogue.at("core:app").default_set->permissions,
                ElementsAre("allow-version", "allow-name", "allow-shell-version", "allow-identifier",
                            "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
                            "allow-supports-multiple-windows"));
    EXPECT_THAT(catalogue.at("core:webview").default_set->permissions,
                ElementsAre("allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                            "allow-internal-toggle-devtools"));
}

TEST(CommandSets, RegisterEverySetButTrayInOrderAndGiveTheChannelNoManifest)
{
    std::vector<std::string_view> registered;
    for (const CommandSetDefinition& set : command_sets()) {
        SCOPED_TRACE(set.name);
        if (set.routing == Routing::Registered) registered.push_back(set.name);
        // Comparing the two booleans checks both directions: the channel set has no manifest name,
        // and every other set has one.
        EXPECT_EQ(set.manifest.empty(), set.name == kChannelSetName);
        std::set<std::string_view> commands(set.commands.begin(), set.commands.end());
        for (std::string_view command : set.default_commands)
            EXPECT_TRUE(commands.contains(command)) << command;
    }
    // The tray is absent from this list although the catalogue does have a "core:tray" manifest.
    EXPECT_THAT(registered, ElementsAre("path", "event", "window", "webview", "app", "resources", "image", "menu",
                                        "__SHELL_CHANNEL__"));
    EXPECT_EQ(kChannelFetchCommand, "plugin:" + std::string(kChannelSetName) + "|fetch");
}

TEST(ResolvePermissionGrant, ResolvesNoCapabilityIntoAnEmptyGrant)
{
    // No capabilities is a success, not an error: both maps are empty, yet the grant still carries
    // the full catalogue of ten manifests.
    auto grant = resolve_permission_grant({});
    ASSERT_TRUE(grant);
    EXPECT_TRUE(grant->allow.empty());
    EXPECT_TRUE(grant->deny.empty());
    EXPECT_EQ(grant->catalogue.size(), 10u);

    Capability capability{"main-capability"};
    // The span only views the local capability, which therefore has to outlive the call. A single
    // capability is enough to turn the result into an error.
    auto refused = resolve_permission_grant(std::span(&capability, 1));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, "permissions");
}

} // namespace
} // namespace norvak
