#include "menu.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <initializer_list>

namespace norvak::shell {
namespace {

// Whether a label ends with the running application's name.
enum class WithName { No, Yes };

struct KindRow {
    MenuItemKind kind;
    std::string_view text; // with mnemonic marks
    WithName with_name;
    std::string_view key; // empty: no shortcut
    Modifier modifiers;
};

using enum MenuItemKind;
using enum Modifier;

// Everything a kind contributes to the model; each platform maps kinds to
// its own form next to its own code.
constexpr std::array kKinds = {
    KindRow{About, "&About ", WithName::Yes, "", None},
    KindRow{Services, "&Services", WithName::No, "", None},
    KindRow{Hide, "&Hide ", WithName::Yes, "h", Command},
    KindRow{HideOthers, "Hide &Others", WithName::No, "h", Option | Command},
    KindRow{Quit, "&Quit ", WithName::Yes, "q", Command},
    KindRow{CloseWindow, "C&lose Window", WithName::No, "w", Command},
    KindRow{Undo, "&Undo", WithName::No, "z", Command},
    KindRow{Redo, "&Redo", WithName::No, "z", Shift | Command},
    KindRow{Cut, "Cu&t", WithName::No, "x", Command},
    KindRow{Copy, "&Copy", WithName::No, "c", Command},
    KindRow{Paste, "&Paste", WithName::No, "v", Command},
    KindRow{SelectAll, "Select &All", WithName::No, "a", Command},
    KindRow{FullScreen, "Toggle &Full Screen", WithName::No, "f", Control | Command},
    KindRow{Minimize, "&Minimize", WithName::No, "m", Command},
    KindRow{Zoom, "&Zoom", WithName::No, "", None},
    KindRow{Separator, "", WithName::No, "", None},
};

// A kind added to MenuItemKind needs a row in kKinds too, or this dereferences the end of the
// table. The reference stays valid for the whole run.
const KindRow& row_of(MenuItemKind kind)
{
    // The table holds every kind, so the search cannot miss.
    return *std::ranges::find(kKinds, kind, &KindRow::kind);
}

// A text that shows as it is once its marks are resolved: every "&" doubled.
std::string literal_marks(std::string_view text)
{
    std::string marked;
    for (char c : text) {
        marked += c;
        // "R&D" becomes "R&&D", which strip_mnemonic_marks turns back into "R&D".
        if (c == '&') marked += '&';
    }
    return marked;
}

// Ids are unique in the process, not only in one menu.
std::string next_id()
{
    // Atomic, so that calls from several threads still get different numbers. The increment comes
    // first, so the first id is "menu-1".
    static std::atomic<std::uint64_t> counter{0};
    return "menu-" + std::to_string(++counter);
}

MenuItem make_item(MenuItemKind kind, std::string_view application_name)
{
    const KindRow& row = row_of(kind);
    MenuItem item;
    item.id = next_id();
    item.kind = kind;
    item.marked_label = std::string(row.text);
    if (row.with_name == WithName::Yes) item.marked_label += application_name;
    item.label = strip_mnemonic_marks(item.marked_label);
    if (!row.key.empty()) item.shortcut = Shortcut{std::string(row.key), row.modifiers};
    return item;
}

// A submenu titled with `marked_title` resolved.
Submenu make_submenu(std::string id, std::string marked_title, std::initializer_list<MenuItemKind> kinds,
                     std::string_view application_name)
{
    // Braced initializers run left to right, so the title is stripped before marked_title is moved
    // from. Swapping the two would strip a moved-from string.
    Submenu submenu{std::move(id), strip_mnemonic_marks(marked_title), std::move(marked_title), true, {}};
    for (MenuItemKind kind : kinds)
        submenu.entries.push_back(make_item(kind, application_name));
    return submenu;
}

} // namespace

ApplicationMenu build_default_menu(const PackageDescription& package, std::string_view application_name)
{
    const std::string_view name = application_name;
    // Takes its id before any submenu is built: in the first build of the process the menu is
    // "menu-1" and the four Window entries are "menu-2" to "menu-5".
    ApplicationMenu menu{next_id(), {}};

    // Window and Help get fixed ids instead of counted ones, so that find_submenu can look them up
    // by constant.
    Submenu window =
        make_submenu(std::string(kWindowMenuId), "&Window", {Minimize, Zoom, Separator, CloseWindow}, name);
    Submenu help = make_submenu(std::string(kHelpMenuId), "&Help", {}, name);
    // The package name as it is, marked on its first letter.
    Submenu application =
        make_submenu(next_id(), "&" + literal_marks(package.name),
                     {About, Separator, Services, Separator, Hide, HideOthers, Separator, Quit}, name);
    // Relies on About being the first kind in the list above; the details would land on another
    // item if that order changed.
    application.entries.front().about = AboutInfo{package.name, package.version.to_string()};
    Submenu file = make_submenu(next_id(), "&File", {CloseWindow}, name);
    Submenu edit = make_submenu(next_id(), "&Edit", {Undo, Redo, Separator, Cut, Copy, Paste, SelectAll}, name);
    Submenu view = make_submenu(next_id(), "&View", {FullScreen}, name);

    // This list sets the order of the submenus, not the order in which they were built above.
    menu.submenus = {std::move(application), std::move(file),   std::move(edit),
                     std::move(view),        std::move(window), std::move(help)};
    return menu;
}

const Submenu* find_submenu(const ApplicationMenu& menu, std::string_view id)
{
    const auto found = std::ranges::find(menu.submenus, id, &Submenu::id);
    // The pointer leads into the menu's own vector, so it is valid only while the menu lives and
    // its submenus are not changed.
    return found == menu.submenus.end() ? nullptr : &*found;
}

std::string strip_mnemonic_marks(std::string_view marked)
{
    std::string text;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        // "Cu&t" gives "Cut". A lone "&" at the very end is dropped as well, and the bounds check
        // below keeps the look-ahead inside the text.
        if (marked[i] != '&') {
            text += marked[i];
        } else if (i + 1 < marked.size() && marked[i + 1] == '&') {
            text += '&';
            // Skips the second "&" of the pair, which would otherwise be read as the start of
            // another mark: "&&&x" gives "&x".
            ++i;
        }
    }
    return text;
}

} // namespace norvak::shell
