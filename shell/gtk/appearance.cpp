/*
 * Copies the desktop portal's dark preference into GTK over D-Bus without blocking. Creating the
 * proxy leads to on_proxy, which connects the change signal and then sends the first read; the
 * reply and later signals both end in apply_color_scheme. GTK's settings object is the shared
 * state, which current_appearance reads back. The callbacks need a running main loop, and until
 * the first reply GTK's existing setting counts.
 */
#include "appearance.hpp"

#include "shell/desktop_appearance.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string_view>

namespace norvak::shell::gtk {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearanceNamespace = "org.freedesktop.appearance";
constexpr const char* kColorSchemeKey = "color-scheme";

// The portal's color-scheme value, applied to GTK's dark-variant setting.
void apply_color_scheme(GVariant* value)
{
    // Read wraps the value in one variant more than SettingChanged does.
    GVariant* inner = g_variant_ref(value);
    // Takes a reference to the inner value before releasing the outer one, which may hold the last
    // reference to it. Read's value arrives here as a variant around the uint32 and takes one
    // round; a signal's arrives as the bare uint32 and takes none.
    while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
        GVariant* next = g_variant_get_variant(inner);
        g_variant_unref(inner);
        inner = next;
    }
    const bool is_scheme = g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32);
    // The type test guards g_variant_get_uint32, which accepts no other type.
    const gboolean dark = is_scheme && prefers_dark(g_variant_get_uint32(inner));
    g_variant_unref(inner);
    // A value of another type leaves the setting alone instead of counting as light.
    if (!is_scheme) return;
    GtkSettings* settings = gtk_settings_get_default();
    gboolean current = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
    if (current != dark) g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

void on_setting_changed(GDBusProxy*, gchar*, gchar* signal, GVariant* parameters, gpointer)
{
    // The handler receives every signal of the interface, so the name is checked before the
    // parameters are unpacked with a format they must match.
    if (std::string_view(signal) != "SettingChanged") return;
    const char* name_space = nullptr;
    const char* key = nullptr;
    GVariant* value = nullptr;
    // The "&s" strings point into the parameters and are not freed; the "v" value is a new
    // reference, released below.
    g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
    if (std::string_view(name_space) == kAppearanceNamespace && std::string_view(key) == kColorSchemeKey)
        apply_color_scheme(value);
    g_variant_unref(value);
}

void on_read(GObject* source, GAsyncResult* result, gpointer)
{
    GVariant* reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, nullptr);
    if (!reply) return; // no portal, or no such setting: GTK's own theme stays
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    apply_color_scheme(value);
    g_variant_unref(value);
    g_variant_unref(reply);
}

void on_proxy(GObject*, GAsyncResult* result, gpointer)
{
    GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, nullptr);
    if (!proxy) return;
    // Connected before the read is sent, so a change in between is not missed.
    g_signal_connect(proxy, "g-signal", G_CALLBACK(on_setting_changed), nullptr);
    // Read, not ReadOne: Debian 12's portal predates ReadOne. A portal that
    // is not running is not started for this. The proxy stays alive for the
    // run so that changes keep arriving.
    g_dbus_proxy_call(proxy, "Read", g_variant_new("(ss)", kAppearanceNamespace, kColorSchemeKey),
                      G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, on_read, nullptr);
}

} // namespace

void follow_desktop_color_scheme()
{
    g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION,
                             static_cast<GDBusProxyFlags>(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES |
                                                          G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START_AT_CONSTRUCTION),
                             nullptr, kPortalName, kPortalPath, kSettingsInterface, nullptr, on_proxy, nullptr);
}

Appearance current_appearance()
{
    GtkSettings* settings = gtk_settings_get_default();
    gboolean prefer_dark = FALSE;
    gchar* theme = nullptr;
    // The theme name comes back as a copy to free; if it is null, the preference alone decides.
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme, nullptr);
    const Appearance appearance = appearance_of(prefer_dark != FALSE, theme ? theme : "");
    g_free(theme);
    return appearance;
}

} // namespace norvak::shell::gtk
