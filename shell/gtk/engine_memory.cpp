/*
 * Builds the web context with its memory limits already filled in, because the engine accepts
 * these settings only while the context is constructed.
 */
#include "engine_memory.hpp"

namespace norvak::shell::gtk {

// The context holds its own reference to `data`, so the caller still releases its own, and later
// the returned context too.
WebKitWebContext* new_portal_web_context(WebKitWebsiteDataManager* data)
{
    WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(pressure, kPortalWebProcessMemory.limit_mib);
    // Both shares are fractions of the limit: 0.33 of 150 MiB is 49.5 MiB, 0.5 is 75 MiB.
    webkit_memory_pressure_settings_set_conservative_threshold(pressure, kPortalWebProcessMemory.conservative_share);
    webkit_memory_pressure_settings_set_strict_threshold(pressure, kPortalWebProcessMemory.strict_share);
    webkit_memory_pressure_settings_set_poll_interval(pressure, kPortalWebProcessMemory.poll_seconds);
    // Never killed for its size: the portal would be gone with its work.
    webkit_memory_pressure_settings_set_kill_threshold(pressure, 0);
    // The context copies the settings.
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                    "memory-pressure-settings", pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
    return context;
}

} // namespace norvak::shell::gtk
