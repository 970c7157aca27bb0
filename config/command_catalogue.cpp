/*
 * Holds the native command names as constant tables and hands out views of them. Each set pairs a
 * sorted list of its commands with a list of those its manifest allows by default, and one table
 * ties both to the set's name, manifest and routing. The permission catalogue turns each set that
 * has a manifest into allow and deny permissions. The sort order is checked while compiling, so a
 * misplaced name stops the build.
 */
#include "command_catalogue.hpp"

#include <algorithm>
#include <array>

namespace norvak {
namespace {

using namespace std::string_view_literals;

// Byte order puts a name before any longer name it begins, so "resolve" precedes
// "resolve_directory".
constexpr std::array kPathCommands = {
    "basename"sv, "dirname"sv,   "extname"sv, "is_absolute"sv,
    "join"sv,     "normalize"sv, "resolve"sv, "resolve_directory"sv,
};
// Listed in the order the manifest's default set shows them, so sorting this list would change
// that set. A name missing from kPathCommands would yield a reference to a permission the manifest
// does not define.
constexpr std::array kPathDefaults = {
    "resolve_directory"sv, "resolve"sv, "normalize"sv, "join"sv,
    "dirname"sv,           "extname"sv, "basename"sv,  "is_absolute"sv,
};

constexpr std::array kEventCommands = {"emit"sv, "emit_to"sv, "listen"sv, "unlisten"sv};
constexpr std::array kEventDefaults = {"listen"sv, "unlisten"sv, "emit"sv, "emit_to"sv};

constexpr std::array kWindowCommands = {
    "activity_name"sv,
    "available_monitors"sv,
    "center"sv,
    "close"sv,
    "create"sv,
    "current_monitor"sv,
    "cursor_position"sv,
    "destroy"sv,
    "get_all_windows"sv,
    "hide"sv,
    "inner_position"sv,
    "inner_size"sv,
    "internal_toggle_maximize"sv,
    "is_always_on_top"sv,
    "is_closable"sv,
    "is_decorated"sv,
    "is_enabled"sv,
    "is_focused"sv,
    "is_fullscreen"sv,
    "is_maximizable"sv,
    "is_maximized"sv,
    "is_minimizable"sv,
    "is_minimized"sv,
    "is_resizable"sv,
    "is_visible"sv,
    "maximize"sv,
    "minimize"sv,
    "monitor_from_point"sv,
    "outer_position"sv,
    "outer_size"sv,
    "primary_monitor"sv,
    "request_user_attention"sv,
    "scale_factor"sv,
    "scene_identifier"sv,
    "set_always_on_bottom"sv,
    "set_always_on_top"sv,
    "set_background_color"sv,
    "set_badge_count"sv,
    "set_badge_label"sv,
    "set_closable"sv,
    "set_content_protected"sv,
    "set_cursor_grab"sv,
    "set_cursor_icon"sv,
    "set_cursor_position"sv,
    "set_cursor_visible"sv,
    "set_decorations"sv,
    "set_effects"sv,
    "set_enabled"sv,
    "set_focus"sv,
    "set_focusable"sv,
    "set_fullscreen"sv,
    "set_icon"sv,
    "set_ignore_cursor_events"sv,
    "set_max_size"sv,
    "set_maximizable"sv,
    "set_min_size"sv,
    "set_minimizable"sv,
    "set_overlay_icon"sv,
    "set_position"sv,
    "set_progress_bar"sv,
    "set_resizable"sv,
    "set_shadow"sv,
    "set_simple_fullscreen"sv,
    "set_size"sv,
    "set_size_constraints"sv,
    "set_skip_taskbar"sv,
    "set_theme"sv,
    "set_title"sv,
    "set_title_bar_style"sv,
    "set_visible_on_all_workspaces"sv,
    "show"sv,
    "start_dragging"sv,
    "start_resize_dragging"sv,
    "theme"sv,
    "title"sv,
    "toggle_maximize"sv,
    "unmaximize"sv,
    "unminimize"sv,
};
// Names the getters plus internal_toggle_maximize; "set_title", "close" and "create" are absent,
// so the default set does not reference their allow permissions.
constexpr std::array kWindowDefaults = {
    "get_all_windows"sv,    "scale_factor"sv,
    "inner_position"sv,     "outer_position"sv,
    "inner_size"sv,         "outer_size"sv,
    "is_fullscreen"sv,      "is_minimized"sv,
    "is_maximized"sv,       "is_focused"sv,
    "is_decorated"sv,       "is_resizable"sv,
    "is_maximizable"sv,     "is_minimizable"sv,
    "is_closable"sv,        "is_visible"sv,
    "is_enabled"sv,         "title"sv,
    "current_monitor"sv,    "primary_monitor"sv,
    "monitor_from_point"sv, "available_monitors"sv,
    "cursor_position"sv,    "theme"sv,
    "is_always_on_top"sv,   "activity_name"sv,
    "scene_identifier"sv,   "internal_toggle_maximize"sv,
};

constexpr std::array kWebviewCommands = {
    "clear_all_browsing_data"sv,
    "create_webview"sv,
    "create_webview_window"sv,
    "get_all_webviews"sv,
    "internal_toggle_devtools"sv,
    "print"sv,
    "reparent"sv,
    "set_webview_auto_resize"sv,
    "set_webview_background_color"sv,
    "set_webview_focus"sv,
    "set_webview_position"sv,
    "set_webview_size"sv,
    "set_webview_zoom"sv,
    "webview_close"sv,
    "webview_hide"sv,
    "webview_position"sv,
    "webview_show"sv,
    "webview_size"sv,
};
constexpr std::array kWebviewDefaults = {
    "get_all_webviews"sv,
    "webview_position"sv,
    "webview_size"sv,
    "internal_toggle_devtools"sv,
};

constexpr std::array kAppCommands = {
    "app_hide"sv,
    "app_show"sv,
    "bundle_type"sv,
    "default_window_icon"sv,
    "fetch_data_store_identifiers"sv,
    "identifier"sv,
    "name"sv,
    "register_listener"sv,
    "remove_data_store"sv,
    "remove_listener"sv,
    "set_app_theme"sv,
    "set_dock_visibility"sv,
    "shell_version"sv,
    "supports_multiple_windows"sv,
    "version"sv,
};
// Eight of the fifteen commands. "remove_data_store" and "set_app_theme", for example, get allow
// permissions in the manifest but no place in its default set.
constexpr std::array kAppDefaults = {
    "version"sv,         "name"sv,
    "shell_version"sv,   "identifier"sv,
    "bundle_type"sv,     "register_listener"sv,
    "remove_listener"sv, "supports_multiple_windows"sv,
};

// Serves as both lists of its set. The window set has a "close" too: names need to be unique only
// within a set, because the full command name carries the set, as in "plugin:window|close".
constexpr std::array kResourcesCommands = {"close"sv};

constexpr std::array kImageCommands = {"from_bytes"sv, "from_path"sv, "new"sv, "rgba"sv, "size"sv};
constexpr std::array kImageDefaults = {"new"sv, "from_bytes"sv, "from_path"sv, "rgba"sv, "size"sv};

// "set_as_window_menu" precedes "set_as_windows_menu_for_nsapp" because the underscore, 0x5f, is
// below 's', 0x73.
constexpr std::array kMenuCommands = {
    "append"sv,
    "create_default"sv,
    "get"sv,
    "insert"sv,
    "is_checked"sv,
    "is_enabled"sv,
    "items"sv,
    "new"sv,
    "popup"sv,
    "prepend"sv,
    "remove"sv,
    "remove_at"sv,
    "set_accelerator"sv,
    "set_as_app_menu"sv,
    "set_as_help_menu_for_nsapp"sv,
    "set_as_window_menu"sv,
    "set_as_windows_menu_for_nsapp"sv,
    "set_checked"sv,
    "set_enabled"sv,
    "set_icon"sv,
    "set_text"sv,
    "text"sv,
};
// Repeats all of kMenuCommands, so a command added there needs a place here too if it is to be
// allowed by default.
constexpr std::array kMenuDefaults = {
    "new"sv,
    "append"sv,
    "prepend"sv,
    "insert"sv,
    "remove"sv,
    "remove_at"sv,
    "items"sv,
    "get"sv,
    "popup"sv,
    "create_default"sv,
    "set_as_app_menu"sv,
    "set_as_window_menu"sv,
    "text"sv,
    "set_text"sv,
    "is_enabled"sv,
    "set_enabled"sv,
    "set_accelerator"sv,
    "set_as_windows_menu_for_nsapp"sv,
    "set_as_help_menu_for_nsapp"sv,
    "is_checked"sv,
    "set_checked"sv,
    "set_icon"sv,
};

// kChannelFetchCommand spells out this name after the bar, so a rename has to change both.
constexpr std::array kChannelCommands = {"fetch"sv};

constexpr std::array kTrayCommands = {
    "get_by_id"sv,
    "new"sv,
    "remove_by_id"sv,
    "set_icon"sv,
    "set_icon_as_template"sv,
    "set_icon_with_as_template"sv,
    "set_menu"sv,
    "set_show_menu_on_left_click"sv,
    "set_temp_dir_path"sv,
    "set_title"sv,
    "set_tooltip"sv,
    "set_visible"sv,
};
constexpr std::array kTrayDefaults = {
    "new"sv,
    "get_by_id"sv,
    "remove_by_id"sv,
    "set_icon"sv,
    "set_menu"sv,
    "set_tooltip"sv,
    "set_title"sv,
    "set_visible"sv,
    "set_temp_dir_path"sv,
    "set_icon_as_template"sv,
    "set_icon_with_as_template"sv,
    "set_show_menu_on_left_click"sv,
};

// The spans point into the constant arrays above and own nothing. The size is written out, so an
// added set must raise it; a size larger than the number of rows would append blank sets marked
// Registered, the enumerator with value zero.
constexpr std::array<CommandSetDefinition, 10> kCommandSets = {{
    {"path", "core:path", Routing::Registered, kPathCommands, kPathDefaults},
    {"event", "core:event", Routing::Registered, kEventCommands, kEventDefaults},
    {"window", "core:window", Routing::Registered, kWindowCommands, kWindowDefaults},
    {"webview", "core:webview", Routing::Registered, kWebviewCommands, kWebviewDefaults},
    {"app", "core:app", Routing::Registered, kAppCommands, kAppDefaults},
    {"resources", "core:resources", Routing::Registered, kResourcesCommands, kResourcesCommands},
    {"image", "core:image", Routing::Registered, kImageCommands, kImageDefaults},
    {"menu", "core:menu", Routing::Registered, kMenuCommands, kMenuDefaults},
    {kChannelSetName, "", Routing::Registered, kChannelCommands, {}},
    {"tray", "core:tray", Routing::CatalogueOnly, kTrayCommands, kTrayDefaults},
}};

// Gives the order of the "core" default set, which puts image before resources, unlike the table
// above. The channel set has no manifest and so is absent.
constexpr std::array kCoreDefaultManifests = {
    "core:path"sv,  "core:event"sv,     "core:window"sv, "core:webview"sv, "core:app"sv,
    "core:image"sv, "core:resources"sv, "core:menu"sv,   "core:tray"sv,
};

// The permission identifiers are keyed in byte order and the routing looks
// commands up by name, so each list must stay sorted and free of repeats.
constexpr bool sorted_and_unique(std::span<const std::string_view> names)
{
    // Looks for a neighbouring pair whose left name is greater than or equal to the right one;
    // "emit", "emit" counts as such a pair, so repeats fail too. Lists of no or one name pass.
    return std::ranges::adjacent_find(names, std::ranges::greater_equal{}) == names.end();
}
// Leaves default_commands out, as they keep the manifest's order: the event defaults have
// "unlisten" before "emit" and would fail.
static_assert(std::ranges::all_of(kCommandSets,
                                  [](const CommandSetDefinition& set) { return sorted_and_unique(set.commands); }));

} // namespace

// The view covers storage that lasts for the whole run, so callers may keep it and the name views
// in it.
std::span<const CommandSetDefinition> command_sets()
{
    return kCommandSets;
}

std::span<const std::string_view> core_default_manifests()
{
    return kCoreDefaultManifests;
}

} // namespace norvak
