/*
 * Maps the menu model to the names, labels and groups that GTK needs, without calling GTK. A
 * single table gives each item kind its action and accelerator rules, and an empty action there is
 * the mark by which grouping leaves an item out, and with it a submenu that has no other items.
 * The text functions convert mnemonic marks and shortcuts on their own, without the table.
 */
#include "menu_mapping.hpp"

namespace norvak::shell::gtk {
namespace {

// Whether the item's shortcut is also its accelerator on Linux.
enum class Accelerator { Shortcut, None };

struct GtkForm {
    std::string_view action; // empty: no Linux counterpart
    // Used in addition to the item's own shortcut, and placed ahead of it.
    std::string_view extra_accelerator = {};
    Accelerator shortcut = Accelerator::Shortcut;
};

// Full screen also answers F11, the key Linux users expect for it; Ctrl+H
// means Find and Replace or History to them, so Hide leaves it to the page.
GtkForm gtk_form(MenuItemKind kind)
{
    switch (kind) {
    case MenuItemKind::About:
        return {"app.about"};
    case MenuItemKind::Services:
        return {""};
    case MenuItemKind::Hide:
        return {"win.hide", "", Accelerator::None};
    case MenuItemKind::HideOthers:
        return {""};
    case MenuItemKind::Quit:
        return {"app.quit"};
    case MenuItemKind::CloseWindow:
        return {"win.close"};
    case MenuItemKind::Undo:
        return {"win.undo"};
    case MenuItemKind::Redo:
        return {"win.redo"};
    case MenuItemKind::Cut:
        return {"win.cut"};
    case MenuItemKind::Copy:
        return {"win.copy"};
    case MenuItemKind::Paste:
        return {"win.paste"};
    case MenuItemKind::SelectAll:
        return {"win.select-all"};
    case MenuItemKind::FullScreen:
        return {"win.fullscreen", "F11"};
    case MenuItemKind::Minimize:
        return {"win.minimize"};
    case MenuItemKind::Zoom:
        return {"win.zoom"};
    case MenuItemKind::Separator:
        return {""};
    }
    // Reached only by a value that no case above lists; it is then treated as having no
    // counterpart.
    return {""};
}

} // namespace

// Works in one pass, looking one character ahead at each "&". "Save && E_x&it" becomes "Save &
// E__x_it".
std::string gtk_mnemonic_label(std::string_view marked)
{
    std::string label;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] == '_') {
            label += "__";
        } else if (marked[i] != '&') {
            label += marked[i];
        } else if (i + 1 < marked.size() && marked[i + 1] == '&') {
            label += '&';
            // Skips the second "&" of the pair, so that it is not read as a mark of its own: "&&&"
            // gives "&_".
            ++i;
        } else {
            label += '_';
        }
    }
    return label;
}

std::string gtk_accelerator(const Shortcut& shortcut)
{
    const bool command = has(shortcut.modifiers, Modifier::Command);
    const bool control = has(shortcut.modifiers, Modifier::Control);
    std::string accelerator;
    // Either modifier alone gives the same text, so Command+C and Control+C share one accelerator.
    // With both held, the line below adds the second part: Command+Control+F starts with
    // "<Control><Super>".
    if (command || control) accelerator += "<Control>";
    if (command && control) accelerator += "<Super>";
    if (has(shortcut.modifiers, Modifier::Shift)) accelerator += "<Shift>";
    if (has(shortcut.modifiers, Modifier::Option)) accelerator += "<Alt>";
    return accelerator + shortcut.key;
}

std::vector<std::string> gtk_accelerators(const MenuItem& item)
{
    const GtkForm form = gtk_form(item.kind);
    std::vector<std::string> accelerators;
    if (!form.extra_accelerator.empty()) accelerators.emplace_back(form.extra_accelerator);
    if (item.shortcut && form.shortcut == Accelerator::Shortcut)
        accelerators.push_back(gtk_accelerator(*item.shortcut));
    return accelerators;
}

std::string_view gtk_action_name(MenuItemKind kind)
{
    // The view stays valid after the temporary form is gone, because it points at a string
    // literal.
    return gtk_form(kind).action;
}

std::vector<const Submenu*> gtk_bar_submenus(const ApplicationMenu& menu)
{
    // The pointers lead into `menu`, which must outlive the result and keep its submenus in place.
    std::vector<const Submenu*> shown;
    for (const Submenu& submenu : menu.submenus)
        if (!gtk_sections(submenu).empty()) shown.push_back(&submenu);
    return shown;
}

std::vector<std::vector<const MenuItem*>> gtk_sections(const Submenu& submenu)
{
    // Starts with one open run, so back() is valid throughout the loop. Only the last run can be
    // empty.
    std::vector<std::vector<const MenuItem*>> sections(1);
    for (const MenuItem& item : submenu.entries) {
        if (item.kind == MenuItemKind::Separator) {
            // A separator opens a new run only after an item that was kept. Separator, Copy,
            // Services, Separator, Separator, Paste, Separator thus gives two runs, Copy and
            // Paste, once the empty last one is removed.
            if (!sections.back().empty()) sections.emplace_back();
        } else if (!gtk_action_name(item.kind).empty()) {
            sections.back().push_back(&item);
        }
    }
    // Drops the run left open by a trailing separator, or the first one when nothing was kept; the
    // result is then empty, which is what gtk_bar_submenus tests for.
    if (sections.back().empty()) sections.pop_back();
    return sections;
}

} // namespace norvak::shell::gtk
