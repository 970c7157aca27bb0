/*
 * Assembles the page scripts from fixed secrets and small configurations and checks their text,
 * number and order. scripts_for() goes through both stages: assemble_run_scripts() fills the
 * scripts of a run, then web_view_scripts() selects and completes those for one web view. Many
 * checks address a script by its index, so they depend on the order that InjectionOrderIsFixed
 * pins down. Whether the filled texts parse is left to node.
 */
#include "bridge/page_scripts.hpp"
#include "node_runner.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <unistd.h>

namespace norvak::bridge {
namespace {

// Fills the key's buffer with first, first + 1 and so on, for example A0, A1, A2 for 0xA0, so the
// same start gives the same key on each call. The tests rely on that when they build a key anew to
// search for its text.
InvocationKey test_secret(unsigned first)
{
    auto key = InvocationKey::generate([first](std::span<std::byte> buffer) {
        for (std::size_t index = 0; index < buffer.size(); ++index)
            buffer[index] = std::byte(first + index);
        return true;
    });
    return *key;
}

InvocationKey test_key()
{
    return test_secret(0xA0);
}
// Starts from another byte than test_key(), so the two secrets have different texts and can be
// counted separately.
InvocationKey test_channel()
{
    return test_secret(0x10);
}

// The window has to be in the configuration too, because the zoom script is assembled only when a
// configured window asks for it.
ConfigBundle bundle_with(const WindowDefinition& window, bool freeze_prototype = false)
{
    ConfigBundle bundle;
    bundle.config.windows.push_back(window);
    bundle.config.security.freeze_object_prototype = freeze_prototype;
    return bundle;
}

WindowDefinition main_window(bool zoom_hotkeys = false)
{
    WindowDefinition window;
    window.label = "main";
    window.zoom_hotkeys_enabled = zoom_hotkeys;
    return window;
}

std::vector<std::string> scripts_for(const WindowDefinition& window, bool freeze_prototype = false,
                                     std::string_view webview_label = "main")
{
    const ConfigBundle bundle = bundle_with(window, freeze_prototype);
    return web_view_scripts(assemble_run_scripts(test_key(), test_channel(), bundle), bundle, window, webview_label);
}

std::size_t count(std::string_view text, std::string_view part)
{
    std::size_t found = 0;
    // Moves on by one character after a match, so overlapping matches count: "aa" is found twice
    // in "aaa".
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// Runs node with its options on a script file holding `text`.
norvak::testing::NodeRun run_node(std::string_view argument, std::string_view text)
{
    const norvak::testing::ScratchFolder folder;
    std::vector<std::string> arguments;
    // An empty option is left out, since node would otherwise receive an empty argument ahead of
    // the script's path.
    if (!argument.empty()) arguments.emplace_back(argument);
    arguments.push_back(folder.write("script.js", text).string());
    return norvak::testing::run_node(arguments);
}

TEST(PageScripts, EveryFilledScriptIsValidJavaScript)
{
    // Prototype freeze and zoom on, so that every template is part of a script;
    // a label with quotes and a backslash checks the value form on the way.
    const auto scripts = scripts_for(main_window(true), true, R"(it's "a\b")");
    // A window without zoom hotkeys gets nine scripts; the zoom script is the tenth.
    ASSERT_EQ(scripts.size(), 10u);
    for (std::size_t index = 0; index < scripts.size(); ++index) {
        // With --check node parses the script without running it, so the page objects it uses
        // needn't exist there.
        const norvak::testing::NodeRun run = run_node("--check", scripts[index]);
        EXPECT_EQ(run.status, 0) << "script " << index + 1 << ":\n" << run.output;
    }
    // The relay isn't among the scripts of a web view, so it has to be checked by itself.
    const ConfigBundle bundle = bundle_with(main_window());
    const norvak::testing::NodeRun relay =
        run_node("--check", assemble_run_scripts(test_key(), test_channel(), bundle).message_relay);
    EXPECT_EQ(relay.status, 0) << "relay:\n" << relay.output;
}

TEST(PageScripts, TheChannelSecretNamesTheEventOnlyInTheChannelAndTheRelay)
{
    const ConfigBundle bundle = bundle_with(main_window());
    const RunScripts run = assemble_run_scripts(test_key(), test_channel(), bundle);
    const std::string event = std::string(kChannelEventPrefix) + std::string(test_channel().text());
    const auto scripts = web_view_scripts(run, bundle, main_window(), "main");
    for (std::size_t index = 0; index < scripts.size(); ++index)
        EXPECT_EQ(count(scripts[index], test_channel().text()), index == 0 ? 1u : 0u) << "script " << index + 1;
    // Searching for the prefix and the secret together proves that the relay uses the full event
    // name. The relay has no need of the invocation key and must not contain it.
    EXPECT_EQ(count(run.message_relay, event), 1u);
    EXPECT_EQ(count(run.message_relay, test_key().text()), 0u);
}

TEST(PageScripts, NoPlaceholderIsLeft)
{
    for (const std::string& script : scripts_for(main_window(true), true)) {
        EXPECT_EQ(script.find("@@value:"), std::string::npos) << script;
        EXPECT_EQ(script.find("@@raw:"), std::string::npos) << script;
    }
}

TEST(PageScripts, KeyAppearsOnlyInTheTransportsPrivateConstant)
{
    const std::string key(test_key().text());
    const auto scripts = scripts_for(main_window(true), true);
    for (std::size_t index = 0; index < scripts.size(); ++index) {
        EXPECT_EQ(count(scripts[index], key), index == 2 ? 1u : 0u) << "script " << index + 1;
    }
    // Together with the single occurrence counted above, this proves that the key stands nowhere
    // in the transport but in this declaration.
    EXPECT_EQ(count(scripts[2], "const invokeKey = \"" + key + "\";"), 1u);
}

TEST(PageScripts, InjectionOrderIsFixed)
{
    const WindowDefinition window = main_window();
    const ConfigBundle bundle = bundle_with(window);
    const RunScripts run = assemble_run_scripts(test_key(), test_channel(), bundle);
    // The web view is labelled side and its window main, so a script that mixed up the two labels
    // would be noticed.
    const auto scripts = web_view_scripts(run, bundle, window, "side");
    ASSERT_EQ(scripts.size(), 9u);
    EXPECT_EQ(scripts[0], run.message_channel);
    EXPECT_NE(scripts[1].find("'isShell'"), std::string::npos);
    EXPECT_EQ(scripts[2], run.transport);
    EXPECT_NE(scripts[3].find(R"(currentWindow: { label: "main" })"), std::string::npos);
    EXPECT_NE(scripts[3].find(R"(currentWebview: { label: "side" })"), std::string::npos);
    EXPECT_NE(scripts[4].find("'__SHELL_PATTERN__'"), std::string::npos);
    EXPECT_NE(scripts[4].find("'invoke'"), std::string::npos);
    EXPECT_EQ(scripts[5], run.path);
    EXPECT_EQ(scripts[6], run.event_layer);
    EXPECT_EQ(scripts[7], run.drag_regions);
    EXPECT_EQ(scripts[8], run.print);
}

TEST(PageScripts, ZoomScriptOnlyForWindowsWithZoomHotkeys)
{
    const WindowDefinition plain = main_window(false);
    const WindowDefinition zooming = main_window(true);
    EXPECT_FALSE(assemble_run_scripts(test_key(), test_channel(), bundle_with(plain)).zoom.has_value());

    const ConfigBundle bundle = bundle_with(zooming);
    const RunScripts run = assemble_run_scripts(test_key(), test_channel(), bundle);
    ASSERT_TRUE(run.zoom.has_value());
    const auto with_zoom = web_view_scripts(run, bundle, zooming, "main");
    ASSERT_EQ(with_zoom.size(), 10u);
    EXPECT_EQ(with_zoom.back(), *run.zoom);
    // The same run serves both windows: it holds a zoom script, yet the plain window doesn't get
    // it.
    EXPECT_EQ(web_view_scripts(run, bundle, plain, "main").size(), 9u);
}

TEST(PageScripts, CoreBundleFollowsTheConfiguration)
{
    // All checks here look at index 4, the fifth script in the injection order. The freeze
    // statement must be there exactly once with the setting on and not at all with it off.
    constexpr std::string_view freeze = "Object.freeze(Object.prototype);";
    EXPECT_EQ(count(scripts_for(main_window())[4], freeze), 0u);
    EXPECT_EQ(count(scripts_for(main_window(), true)[4], freeze), 1u);
    EXPECT_NE(scripts_for(main_window())[4].find(R"(deepFreeze({"pattern":"brownfield"}))"), std::string::npos);

    WindowDefinition https_window = main_window();
    // The window differs from the default one in this flag alone, so the change from http to https
    // below comes from it.
    https_window.use_https_scheme = true;
    EXPECT_NE(scripts_for(main_window())[4].find(R"(localSchemeForm = "http")"), std::string::npos);
    EXPECT_NE(scripts_for(https_window)[4].find(R"(localSchemeForm = "https")"), std::string::npos);
}

} // namespace
} // namespace norvak::bridge
