#pragma once

// The application menu as plain data: built once at launch from a fixed
// layout, installed by the platform layer and never changed afterwards.

#include "base/error.hpp"
#include "config/config.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvak::shell {

// The Window and Help submenus keep these ids; every other id is made fresh.
inline constexpr std::string_view kWindowMenuId = "__shell_window_menu__";
inline constexpr std::string_view kHelpMenuId = "__shell_help_menu__";

enum class MenuItemKind {
    About,
    Services,
    Hide,
    HideOthers,
    Quit,
    CloseWindow,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    FullScreen,
    Minimize,
    Zoom,
    Separator,
};

// Key-equivalent modifiers, as flags that combine with |.
enum class Modifier : std::uint8_t {
    None = 0,
    Command = 1 << 0,
    Shift = 1 << 1,
    Option = 1 << 2,
    Control = 1 << 3,
};

[[nodiscard]] constexpr Modifier operator|(Modifier a, Modifier b)
{
    return static_cast<Modifier>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

// True when every flag of `flag` is in `set`.
[[nodiscard]] constexpr bool has(Modifier set, Modifier flag)
{
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) == static_cast<std::uint8_t>(flag);
}

struct Shortcut {
    std::string key;
    Modifier modifiers = Modifier::None;

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// What the About item shows; an empty field is left out of the panel.
struct AboutInfo {
    std::string name;
    std::string version;

    friend bool operator==(const AboutInfo&, const AboutInfo&) = default;
};

// One entry of a submenu: a standard item, or a separator (kind Separator,
// with no label or shortcut).
struct MenuItem {
    std::string id;
    MenuItemKind kind = MenuItemKind::Separator;
    // The text shown, mnemonic marks resolved.
    std::string label;
    // The same text with its "&" mnemonic marks, for platforms that show them.
    std::string marked_label;
    bool enabled = true;
    std::optional<Shortcut> shortcut;
    // Held by the About item only.
    std::optional<AboutInfo> about;
};

struct Submenu {
    std::string id;
    std::string title;
    // The title with its "&" mnemonic mark, for platforms that show them.
    std::string marked_title;
    bool enabled = true;
    std::vector<MenuItem> entries;
};

struct ApplicationMenu {
    std::string id;
    std::vector<Submenu> submenus;
};

// Builds the fixed layout: the application submenu (titled with the package
// name), "File", "Edit", "View", "Window" and "Help". The About, Hide and Quit
// labels end with `application_name`, the name the system runs the
// application under; an empty name leaves the label's trailing space.
[[nodiscard]] ApplicationMenu build_default_menu(const PackageDescription& package, std::string_view application_name);

// The submenu with this id, or null when the menu has none.
[[nodiscard]] const Submenu* find_submenu(const ApplicationMenu& menu, std::string_view id);

// Resolves "&" mnemonic marks: "&&" becomes one "&", any other "&" is removed.
[[nodiscard]] std::string strip_mnemonic_marks(std::string_view marked);

} // namespace norvak::shell
