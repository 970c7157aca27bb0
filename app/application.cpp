#include "application.hpp"

#include "app/fatal_report.hpp"
#include "app/startup_thread.hpp"
#include "app/web_view_wiring.hpp"
#include "assets/asset_table.hpp"
#include "base/invocation_key.hpp"
#include "bridge/channel_commands.hpp"
#include "bridge/command_registry.hpp"
#include "bridge/event_commands.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/shell_events.hpp"
#include "shell/gtk/gtk_platform.hpp"
#include "shell/page_evaluator.hpp"
#include "shell/shell.hpp"

#include <csignal>
#include <memory>
#include <optional>
#include <source_location>
#include <string>

namespace norvak {
namespace {

// The report names the step that failed, not this function.
[[noreturn]] void start_failed(const Error& error, std::source_location where = std::source_location::current())
{
    report_fatal_start_failure(std::string(kStartFailurePrefix) + error.render(), where);
}

// Everything one run owns, its members in the order they are made and so
// die in the reverse: the shell before the wiring, the command sets and the
// listener registry it reaches through them, and all of them before the
// evaluator and the platform they use. Each part is given only what exists
// before it; the event commands join the registry once the listeners exist,
// and the shell comes last, from create_shell, because making it can fail.
// The workers stop first, while everything their tasks use is still there.
class Run {
public:
    Run(const ConfigBundle& bundle, const InvocationKey& key, const bridge::RunScripts& scripts)
        : platform_(shell::gtk::create_gtk_platform({std::string(kApplicationId),
                                                     bundle.config.product_name.value_or(bundle.package.name),
                                                     bundle.default_window_icon})),
          pages_(*platform_), commands_(bridge::CommandRegistry::create(std::make_shared<bridge::ChannelDataQueue>())),
          wiring_(bundle, key, scripts, commands_, pages_, *platform_), events_(listeners_, evaluator())
    {
        commands_.add(std::make_shared<bridge::EventCommandSet>(listeners_, evaluator()));
    }

    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() { platform_->stop_workers(); }

    [[nodiscard]] Result<void> create_shell(const ConfigBundle& bundle)
    {
        shell::ShellOptions options;
        options.on_setup_failure = [](const Error& error) {
            report_fatal_start_failure(std::string(kSetupFailurePrefix) + error.render());
        };
        options.wire_web_view = [&wiring = wiring_](const WindowDefinition& window, const std::string& label) {
            return wiring.attach(window, label);
        };
        auto shell = shell::Shell::create(*platform_, bundle, pages_, std::move(options));
        if (!shell) return std::unexpected(shell.error());
        shell_ = std::move(*shell);
        shell_->add_observer(
            [&events = events_](const shell::ShellLifecycleEvent& event) { events.on_lifecycle(event); });
        return {};
    }

    [[nodiscard]] shell::Shell& shell() { return *shell_; }
    [[nodiscard]] bridge::EventRegistry& listeners() { return listeners_; }

private:
    bridge::EvaluateInWebView evaluator()
    {
        return [&pages = pages_](std::string label, shell::PageId page, std::string script) {
            pages.evaluate(std::move(label), page, std::move(script));
        };
    }

    std::unique_ptr<shell::Platform> platform_;
    shell::PageEvaluator pages_;
    bridge::EventRegistry listeners_;
    bridge::CommandRegistry commands_;
    WebViewWiring wiring_;
    bridge::ShellEvents events_;
    std::unique_ptr<shell::Shell> shell_;
};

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

    Run run(*bundle, *key, scripts);
    if (auto created = run.create_shell(*bundle); !created) start_failed(created.error());
    if (variant.before_run) variant.before_run(run.shell(), run.listeners());
    return run.shell().run();
}

} // namespace norvak
