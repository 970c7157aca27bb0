// The entry point: prepares the process, builds everything compiled in,
// hands the main thread to the shell's event loop and ends with its status.

#include "app/config.hpp"
#include "app/fatal_report.hpp"
#include "app/invocation_key.hpp"
#include "app/startup_thread.hpp"
#include "app/web_view_wiring.hpp"
#include "assets/asset_table.hpp"
#include "bridge/channel_commands.hpp"
#include "bridge/command_registry.hpp"
#include "bridge/page_scripts.hpp"
#include "shell/gtk/gtk_platform.hpp"
#include "shell/shell.hpp"

#include <csignal>
#include <pthread.h>
#include <string>

namespace {

[[noreturn]] void start_failed(const norvak::Error& error)
{
    norvak::report_fatal_start_failure(std::string(norvak::kStartFailurePrefix) + error.render());
}

} // namespace

int main()
{
    using namespace norvak;

    std::signal(SIGPIPE, SIG_IGN);
    pthread_setname_np(pthread_self(), "main");

    auto key = InvocationKey::generate();
    if (!key) start_failed(key.error());

    auto bundle = build_config_on_startup_thread(assets::embedded_assets());
    if (!bundle) start_failed(bundle.error());
    const bridge::RunScripts scripts = bridge::assemble_run_scripts(*key, *bundle);

    auto platform = shell::gtk::create_gtk_platform(
        {std::string(kApplicationId), *bundle->config.product_name, bundle->default_window_icon,
         std::string(bridge::kNativePostGlobal)});

    auto commands = bridge::CommandRegistry::create(std::make_shared<bridge::ChannelDataQueue>());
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
    wiring.bind(**shell);
    return (*shell)->run();
}
