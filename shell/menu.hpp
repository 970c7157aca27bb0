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

// The ids by which the installation step finds the windows and help submenus.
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
// with no label, shortcut or action).
struct MenuItem {
    std::string id;
    MenuItemKind kind = MenuItemKind::Separator;
    // The text shown, mnemonic marks resolved.
    std::string label;
    // The same text with its "&" mnemonic marks, for platforms that show them.
    std::string marked_label;
    bool enabled = true;
    std::optional<Shortcut> shortcut;
    // The AppKit selector the item sends ("copy:"); empty for About, Services and separators.
    std::string action;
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
[[nodiscard]] Result<ApplicationMenu> build_default_menu(const PackageDescription& package,
                                                         std::string_view application_name);

// The submenu with this id, or null when the menu has none.
[[nodiscard]] const Submenu* find_submenu(const ApplicationMenu& menu, std::string_view id);

// Resolves "&" mnemonic marks: "&&" becomes one "&", any other "&" is removed.
[[nodiscard]] std::string strip_mnemonic_marks(std::string_view marked);

// The GTK form of a marked text: a single "&" becomes "_", "&&" becomes "&",
// a literal "_" becomes "__".
[[nodiscard]] std::string gtk_mnemonic_label(std::string_view marked);

// The GTK accelerator of a key equivalent, "<Control><Shift>z": Command and
// Control map to <Control>, Option to <Alt>, Shift to <Shift>; when both
// Command and Control are held, Control maps to <Super> so the two stay apart.
[[nodiscard]] std::string gtk_accelerator(const Shortcut& shortcut);

// Every accelerator of an item on Linux, the one shown in the menu first;
// empty when the item has none. Hide has none: Linux users know Ctrl+H as
// Find and Replace or History, not as minimising the window.
[[nodiscard]] std::vector<std::string> gtk_accelerators(const MenuItem& item);

// The detailed GTK action of a kind ("win.copy", "app.quit"), or empty for
// kinds with no Linux counterpart (Services, Hide Others) and separators.
[[nodiscard]] std::string_view gtk_action_name(MenuItemKind kind);

// The submenus the GTK menu bar shows: those with an item of a GTK
// counterpart, so that no title opens an empty box (Help has none).
[[nodiscard]] std::vector<const Submenu*> gtk_bar_submenus(const ApplicationMenu& menu);

// A submenu's items with a GTK counterpart, grouped into the runs between
// separators; runs left empty by omitted items are dropped, so no two
// separator lines meet.
[[nodiscard]] std::vector<std::vector<const MenuItem*>> gtk_sections(const Submenu& submenu);

} // namespace norvak::shell
