// The program as it ships, with one difference: its grant lets pages in
// window "main" run the four event commands, so that page listeners can be
// driven end to end in a real window and web view. Test code only.
//
// A page that emits "probe:prefer-dark" switches GTK to the dark theme,
// which the window then reports as an appearance change.

#include "app/application.hpp"
#include "bridge/event_registry.hpp"

#include <gtk/gtk.h>

namespace {

using namespace norvak;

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
    ApplicationVariant variant;
    variant.adjust_config = [](ConfigBundle& bundle) { bundle.grant = event_grant(); };
    variant.before_run = [](shell::Shell&, bridge::EventRegistry& listeners) {
        // Native listeners run on the emitting thread; GTK is touched on the main one.
        listeners.add_native("probe:prefer-dark", bridge::ListenerTarget{},
                             [](const bridge::ShellEvent&) { g_idle_add(prefer_dark_theme, nullptr); });
    };
    return run_application(variant);
}
