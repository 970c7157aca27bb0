/*
 * Describes the program's configuration as plain value types, gathered in one ConfigBundle that
 * build_application_config returns, or an error in its place. ApplicationConfig nests the window,
 * build, security, application and packaging settings; the bundle adds the package description,
 * icon, permission grant and front-end files. Optional fields keep "not configured" apart from a
 * configured false, zero or empty text, and variants make the kind of a value part of its type.
 * The structs supply defaults but check nothing, so consistent values are up to the code that
 * fills them in.
 */
#pragma once

#include "base/error.hpp"
#include "base/semver.hpp"
#include "base/url.hpp"
#include "embedded_asset_table.hpp"
#include "permissions.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace norvak {

// The application id: GtkApplication id, program name and the folder name
// of the engine's website data.
inline constexpr std::string_view kApplicationId = "bv.norvak.werknemersapp";

struct LogicalPosition {
    double x = 0;
    double y = 0;
};

// Unsigned, so a margin can only be zero or more.
struct OverflowMargin {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A default-made colour has alpha 0 and is therefore fully transparent; an opaque one needs alpha
// 255.
struct Rgba {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class ScrollBarStyle { Default, FluentOverlay };

struct WindowEffects {
    std::vector<std::string> effects;
    std::optional<std::string> state;
    std::optional<double> radius;
    std::optional<Rgba> color;
};

// What a window loads: an external http(s) URL, a path of the local front end,
// or a URL of any other scheme.
struct ExternalUrl {
    Url url;
};
struct AppPath {
    std::string path;
};
// Holds the same data as ExternalUrl but is a type of its own, so code visiting a WindowUrl learns
// the kind from the alternative and need not look at the scheme again.
struct CustomProtocolUrl {
    Url url;
};
using WindowUrl = std::variant<ExternalUrl, AppPath, CustomProtocolUrl>;

// One configured window, keys in the record's order.
struct WindowDefinition {
    // A grant's window patterns are matched against the whole label, case included, so renaming a
    // window can change which commands its pages may run.
    std::string label;
    bool create = true;
    // A variant left unset would hold its first alternative, ExternalUrl, and not a local path, so
    // each definition has to name its own.
    WindowUrl url;
    std::optional<std::string> user_agent;
    bool drag_drop_enabled = true;
    bool center = false;
    // Absent differs from 0: a window configured at 0, 0 has a position, one without values has
    // none.
    std::optional<double> x, y;
    double width = 800, height = 600;
    // Each bound stands alone, so a window may have a minimum width and no minimum height, and an
    // absent bound is not a bound of 0.
    std::optional<double> min_width, min_height;
    std::optional<double> max_width, max_height;
    // Three layers to read: absent, a plain yes or no, or a margin. Testing the optional alone is
    // not enough, because one that holds false still counts as present.
    std::optional<std::variant<bool, OverflowMargin>> prevent_overflow;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title;
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_bottom = false;
    bool always_on_top = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    std::optional<std::string> window_classname;
    std::optional<Theme> theme;
    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    std::optional<LogicalPosition> traffic_light_position;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> additional_browser_args;
    bool shadow = true;
    std::optional<WindowEffects> window_effects;
    bool incognito = false;
    std::optional<std::string> parent;
    std::optional<Url> proxy_url;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    // Has three states, so test has_value() before the value: an optional holding false converts
    // to true in a condition.
    std::optional<bool> devtools;
    std::optional<Rgba> background_color;
    std::optional<BackgroundThrottling> background_throttling;
    bool javascript_disabled = false;
    bool allow_link_preview = true;
    bool disable_input_accessory_view = false;
    std::optional<std::string> data_directory;
    // The length is fixed at sixteen bytes, but a shorter brace list compiles and is filled up
    // with zeros, so write all sixteen.
    std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
    std::optional<std::string> activity_name;
    std::optional<std::string> created_by_activity_name;
    std::optional<std::string> requested_by_scene_identifier;
    bool general_autofill_enabled = true;
};

// A content security policy: one policy text, or directive name -> sources.
using ContentSecurityPolicy = std::variant<std::string, std::map<std::string, std::vector<std::string>>>;

// The thirteen extra headers a local response may carry, in their order.
inline constexpr std::array<std::string_view, 13> kResponseHeaderNames = {
    "Access-Control-Allow-Credentials",
    "Access-Control-Allow-Headers",
    "Access-Control-Allow-Methods",
    "Access-Control-Expose-Headers",
    "Access-Control-Max-Age",
    "Cross-Origin-Embedder-Policy",
    "Cross-Origin-Opener-Policy",
    "Cross-Origin-Resource-Policy",
    "Permission-Policy",
    "Service-Worker-Allowed",
    "Timing-Allow-Origin",
    "X-Content-Type-Options",
    "Shell-Custom-Header",
};
// A value per header name, in the order of kResponseHeaderNames.
using ResponseHeaders = std::array<std::optional<std::string>, kResponseHeaderNames.size()>;

// Both lists start empty, and serving itself starts disabled in FileServing.
struct FileServingScope {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};

struct FileServing {
    bool enabled = false;
    FileServingScope scope;
};

// Carries no data; it exists as an alternative of SecurityPattern, so that the choice without a
// directory is a type as well.
struct BrownfieldPattern {};
struct IsolationPattern {
    std::string directory;
};
using SecurityPattern = std::variant<BrownfieldPattern, IsolationPattern>;

struct SecurityConfig {
    // Absent means no policy was configured, which differs from a policy whose text is empty. The
    // development policy below is stored separately, and setting one leaves the other as it was.
    std::optional<ContentSecurityPolicy> content_security_policy;
    std::optional<ContentSecurityPolicy> development_content_security_policy;
    bool freeze_object_prototype = false;
    // Either one answer for everything or a list of names. Ask which alternative is held first:
    // std::get<bool> throws when the list is there.
    std::variant<bool, std::vector<std::string>> policy_modification_disabled = false;
    FileServing file_serving;
    SecurityPattern pattern = BrownfieldPattern{};
    // resolve_permission_grant accepts a list of this type only when it is empty, so an entry
    // added here does not by itself widen what pages may do.
    std::vector<Capability> capabilities;
    // Optional on two levels: the whole set may be absent, and so may each value in it. Values are
    // matched to names by position, so index 11 belongs to X-Content-Type-Options; inserting a
    // name in the middle shifts the meaning of all later values.
    std::optional<ResponseHeaders> response_headers;
};

struct StatusBarIcon {
    std::optional<std::string> id;
    std::string icon_path;
    bool icon_as_template = false;
    bool menu_on_left_click = true;
    // Stored apart from menu_on_left_click: setting one to false leaves the other true.
    bool show_menu_on_left_click = true;
    std::optional<std::string> title;
    std::optional<std::string> tooltip;
};

struct FrontendDirectory {
    std::string path;
};
struct FrontendUrl {
    Url url;
};
struct FrontendFiles {
    std::vector<std::string> files;
};
using FrontendSource = std::variant<FrontendDirectory, FrontendUrl, FrontendFiles>;

struct BuildConfig {
    FrontendSource frontend_source;
    std::optional<Url> development_url;
    std::optional<std::string> before_dev_command;
    std::optional<std::string> before_build_command;
    std::optional<std::string> before_bundle_command;
    std::optional<std::string> runner;
    std::vector<std::string> features;
    std::vector<std::string> additional_watch_folders;
};

struct IconPosition {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};

// These are plain numbers, so a size or position left out reads as 0 and cannot be told from a
// configured 0.
struct DiskImageLayout {
    std::uint32_t window_width = 0;
    std::uint32_t window_height = 0;
    IconPosition app_position;
    IconPosition applications_folder_position;
};

struct PackagingConfig {
    std::vector<std::string> bundle_icons;
    std::optional<std::string> minimum_macos_version;
    DiskImageLayout disk_image;
    std::optional<std::string> bundle_identifier;
    std::optional<std::string> publisher;
    std::optional<std::string> copyright;
    std::optional<std::string> homepage;
    std::optional<std::string> license;
    std::optional<std::string> license_file;
    std::optional<std::string> category;
    std::optional<std::string> short_description;
    std::optional<std::string> long_description;
    // A map, so each key occurs once and iteration follows the byte order of the keys, not the
    // order in which they were written.
    std::map<std::string, std::string> resources;
    std::vector<std::string> file_associations;
    std::vector<std::string> external_binaries;
    std::optional<std::string> signing_identity;
    std::optional<std::string> minimum_ios_version;
    std::optional<std::string> rpm_release;
};

struct ApplicationSettings {
    std::optional<StatusBarIcon> status_bar_icon;
    bool global_api = false;
    bool private_window_api = false;
    bool gtk_application_id = false;
};

struct ApplicationConfig {
    std::optional<std::string> product_name;
    // Kept as text and optional, while PackageDescription holds a parsed SemanticVersion; nothing
    // in the types ties the two, so change them together.
    std::optional<std::string> version;
    std::string identifier;
    std::vector<WindowDefinition> windows;
    BuildConfig build;
    SecurityConfig security;
    ApplicationSettings app;
    PackagingConfig packaging;
    std::map<std::string, std::string> command_set_settings;
};

struct PackageDescription {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// 32 x 32 pixels, RGBA, 8 bits per channel; referenced in place.
struct WindowIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // An icon of 32 x 32 pixels at four bytes each spans 32 * 32 * 4 = 4096 bytes. Copying the
    // icon copies only the reference, so the bytes must outlive every copy.
    std::span<const std::uint8_t> rgba;
};

// Everything compiled in, as one value; immutable after the start.
struct ConfigBundle {
    ApplicationConfig config;
    PackageDescription package;
    WindowIcon default_window_icon;
    PermissionGrant grant;
    // Borrowed twice over: the span refers to the table, and its entries refer to their keys and
    // compressed bytes. All of these must outlive the bundle.
    EmbeddedAssetTable assets;
};

// Builds the compiled-in configuration around the embedded file table.
[[nodiscard]] Result<ConfigBundle> build_application_config(EmbeddedAssetTable assets);

} // namespace norvak
