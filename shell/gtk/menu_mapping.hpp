#pragma once

// How the menu model takes its GTK form: labels, accelerators, actions and
// which submenus and items the GTK menu bar shows. Plain C++ without GTK
// headers, so that the unit tests check it.

#include "shell/menu.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace norvak::shell::gtk {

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

} // namespace norvak::shell::gtk
