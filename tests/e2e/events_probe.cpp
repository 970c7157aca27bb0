// The program as it ships, with one difference: its grant lets pages in
// window "main" run the four event commands, so that page listeners can be
// driven end to end in a real window and web view. Test code only.
//
// A page that emits "probe:prefer-dark" switches GTK to the dark theme,
// which the window then reports as an appearance change.

#include "app/config.hpp"
#include "app/fatal_report.hpp"
#include "app/invocation_key.hpp"
#include "app/startup_thread.hpp"
#include "app/web_view_wiring.hpp"
#include "assets/asset_table.hpp"
#include "bridge/event_commands.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/shell_events.hpp"
#include "shell/gtk/gtk_platform.hpp"
#include "shell/shell.hpp"

#include <gtk/gtk.h>

#include <csignal>
#include <string>

namespace {

using namespace norvak;

[[noreturn]] void start_failed(const Error& error)
{
    report_fatal_start_failure(std::string(kStartFailurePrefix) + error.render());
}

// Every event command, for the portal on 127.0.0.1 and for the local origin,
// in window and web view "main".
PermissionGrant event_grant()
{
    PermissionGrant grant;
    for (const char* command :
         {"plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit", "plugin:event|emit_to"}) {
        GrantEntry remote;
        remote.origin_kind = OriginKind::Remote;
        remote.url_pattern = "http://127.0.0.1:*";
        remote.window_patterns = {"main"};
        remote.webview_patterns = {"main"};
        GrantEntry local = remote;
        local.origin_kind = OriginKind::Local;
        local.url_pattern.clear();
        grant.allow[command] = {remote, local};
    }
    return grant;
}

gboolean prefer_dark_theme(gpointer)
{
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
    return G_SOURCE_REMOVE;
}

} // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN);

    auto key = InvocationKey::generate();
    if (!key) start_failed(key.error());
    auto bundle = build_config_on_startup_thread(assets::embedded_assets());
    if (!bundle) start_failed(bundle.error());
    bundle->grant = event_grant();
    const bridge::RunScripts scripts = bridge::assemble_run_scripts(*key, *bundle);

    auto platform =
        shell::gtk::create_gtk_platform({std::string(kApplicationId), *bundle->config.product_name,
                                         bundle->default_window_icon, std::string(bridge::kNativePostGlobal)});

    // Invocations and window notices only arrive once the loop runs, after
    // the shell below exists.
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
    // Native listeners run on the emitting thread; GTK is touched on the main one.
    listeners.add_native("probe:prefer-dark", bridge::ListenerTarget{},
                         [](const bridge::ShellEvent&) { g_idle_add(prefer_dark_theme, nullptr); });
    return (*shell)->run();
}
