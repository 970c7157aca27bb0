#include "application.hpp"

#include "app/fatal_report.hpp"
#include "app/invocation_key.hpp"
#include "app/startup_thread.hpp"
#include "app/web_view_wiring.hpp"
#include "assets/asset_table.hpp"
#include "bridge/channel_commands.hpp"
#include "bridge/command_registry.hpp"
#include "bridge/event_commands.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/shell_events.hpp"
#include "shell/gtk/gtk_platform.hpp"
#include "shell/shell.hpp"

#include <csignal>
#include <source_location>
#include <string>

namespace norvak {
namespace {

// The report names the step that failed, not this function.
[[noreturn]] void start_failed(const Error& error, std::source_location where = std::source_location::current())
{
    report_fatal_start_failure(std::string(kStartFailurePrefix) + error.render(), where);
}

} // namespace

int run_application(const ApplicationVariant& variant)
{
    std::signal(SIGPIPE, SIG_IGN);
    name_this_thread("main");

    auto key = InvocationKey::generate();
    if (!key) start_failed(key.error());
    // A second secret names the page's message channel event.
    auto channel = InvocationKey::generate();
    if (!channel) start_failed(channel.error());

    auto bundle = build_config_on_startup_thread(assets::embedded_assets());
    if (!bundle) start_failed(bundle.error());
    if (variant.adjust_config) variant.adjust_config(*bundle);
    const bridge::RunScripts scripts = bridge::assemble_run_scripts(*key, *channel, *bundle);

    auto platform = shell::gtk::create_gtk_platform(
        {std::string(kApplicationId), *bundle->config.product_name, bundle->default_window_icon});

    // Pages are reached through the shell, which exists only from below on;
    // nothing is evaluated before the loop runs.
    shell::Shell* running_shell = nullptr;
    const bridge::EvaluateInWebView evaluate = [&running_shell](std::string label, std::string script) {
        running_shell->evaluate_in_web_view(std::move(label), std::move(script));
    };
    bridge::EventRegistry listeners;
    auto commands = bridge::CommandRegistry::create(std::make_shared<bridge::ChannelDataQueue>());
    commands.add(std::make_shared<bridge::EventCommandSet>(listeners, evaluate));

    WebViewWiring wiring(*bundle, *key, scripts, commands);
    shell::ShellOptions options;
    options.on_setup_failure = [](const Error& error) {
        report_fatal_start_failure(std::string(kSetupFailurePrefix) + error.render());
    };
    options.wire_web_view = [&wiring](const WindowDefinition& window, const std::string& label) {
        return wiring.attach(window, label);
    };

    auto shell = shell::Shell::create(*platform, *bundle, std::move(options));
    if (!shell) start_failed(shell.error());
    running_shell = shell->get();
    wiring.bind(**shell);

    const bridge::ShellEvents events(listeners, evaluate);
    (*shell)->add_observer([&events](const shell::ShellLifecycleEvent& event) { events.on_lifecycle(event); });
    if (variant.before_run) variant.before_run(**shell, listeners);
    return (*shell)->run();
}

} // namespace norvak
