// The GTK form of the menu model, without GTK: what the menu bar shows,
// under which labels, accelerators and actions.
#include "../default_menu.hpp"
#include "shell/gtk/menu_mapping.hpp"

#include <gtest/gtest.h>

#include <set>

namespace norvak::shell::gtk {
namespace {

using enum MenuItemKind;
using enum Modifier;

using menu_fixture::build;
using menu_fixture::norvak_package;

// Each title passes through both the model, which marks it, and gtk_mnemonic_label, which turns
// the mark into an underscore. In "R&D_tools" the underscore comes out doubled, because GTK would
// read a single one as a mnemonic mark, while the ampersand means nothing to GTK and stays single.
TEST(GtkTitles, SubmenuTitlesCarryAMnemonicOnTheirFirstLetter)
{
    struct Case {
        std::string_view package_name;
        std::vector<std::string> gtk_titles;
    };
    const Case cases[] = {
        {"Norvak", {"_Norvak", "_File", "_Edit", "_View", "_Window", "_Help"}},
        // The package name shows as it is: its marks are letters.
        {"R&D_tools", {"_R&D__tools", "_File", "_Edit", "_View", "_Window", "_Help"}},
    };
    for (const Case& c : cases) {
        PackageDescription package = norvak_package();
        package.name = std::string(c.package_name);
        // The second argument stays "Norvak" while package.name changes, so the second case passes
        // only if the first submenu takes its title from the package description.
        const ApplicationMenu menu = build_default_menu(package, "Norvak");
        std::vector<std::string> titles;
        for (const Submenu& submenu : menu.submenus)
            titles.push_back(gtk_mnemonic_label(submenu.marked_title));
        EXPECT_EQ(titles, c.gtk_titles);
    }
}

TEST(GtkLabels, MarksBecomeGtkMnemonics)
{
    struct Case {
        std::string_view marked, gtk;
    };
    // Marks are read from the left: in "&&&Quit" the first two ampersands make one literal
    // ampersand and the third marks the Q, which gives "&_Quit".
    const Case cases[] = {
        {"&Copy", "_Copy"},
        {"Cu&t", "Cu_t"},
        {"C&lose Window", "C_lose Window"},
        {"Salt && Pepper", "Salt & Pepper"},
        {"&&&Quit", "&_Quit"},
        {"my_app &Help", "my__app _Help"},
        {"trailing&", "trailing_"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gtk_mnemonic_label(c.marked), c.gtk) << c.marked;
    }
}

TEST(GtkAccelerators, MapModifiersAndKeepCommandControlApart)
{
    struct Case {
        Shortcut shortcut;
        std::string_view accelerator;
    };
    // Command alone and Control alone both become Control; when a shortcut has both, Command keeps
    // Control and the other becomes Super, so neither is lost. The strings are compared whole, so
    // the order of the modifiers counts too.
    const Case cases[] = {
        {{"c", Command}, "<Control>c"},
        {{"z", Shift | Command}, "<Control><Shift>z"},
        {{"h", Option | Command}, "<Control><Alt>h"},
        {{"k", Control}, "<Control>k"},
        {{"f", Control | Command}, "<Control><Super>f"},
        {{"x", None}, "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gtk_accelerator(c.shortcut), c.accelerator) << c.accelerator;
}

TEST(GtkAccelerators, FullScreenAnswersF11FirstAndItemsWithoutShortcutHaveNone)
{
    const ApplicationMenu menu = build("Norvak");
    // Entries are picked by position, and separators count as entries, so the kind is asserted
    // first: a reordered menu then stops here and not at a puzzling accelerator.
    const MenuItem& full_screen = menu.submenus[3].entries.front();
    ASSERT_EQ(full_screen.kind, FullScreen);
    EXPECT_EQ(gtk_accelerators(full_screen), (std::vector<std::string>{"F11", "<Control><Super>f"}));
    const MenuItem& zoom = find_submenu(menu, kWindowMenuId)->entries[1];
    ASSERT_EQ(zoom.kind, Zoom);
    EXPECT_TRUE(gtk_accelerators(zoom).empty());
    EXPECT_EQ(gtk_accelerators(menu.submenus[2].entries[1]), (std::vector<std::string>{"<Control><Shift>z"}));
}

TEST(GtkAccelerators, HideKeepsItsItemButLeavesCtrlHToThePage)
{
    const ApplicationMenu menu = build("Norvak");
    const MenuItem& hide = menu.submenus.front().entries[4];
    ASSERT_EQ(hide.kind, Hide);
    // The model still holds Command+H, which gtk_accelerator would turn into Control+H by the rule
    // tested above. The exception for Hide lies in gtk_accelerators, so code that binds keys has
    // to ask that one.
    EXPECT_EQ(hide.shortcut, (Shortcut{"h", Command}));
    EXPECT_TRUE(gtk_accelerators(hide).empty());
    EXPECT_EQ(gtk_action_name(Hide), "win.hide");
}

// The labels of each GTK section, in order.
std::vector<std::vector<std::string>> section_labels(const Submenu& submenu)
{
    std::vector<std::vector<std::string>> labels;
    for (const auto& section : gtk_sections(submenu)) {
        // The list for a section is added before its items are read, so an empty section would
        // show up as an empty list and fail the comparisons.
        labels.emplace_back();
        for (const MenuItem* item : section)
            labels.back().push_back(item->label);
    }
    return labels;
}

TEST(GtkSections, OmitItemsWithoutLinuxCounterpartWithoutDoubledSeparators)
{
    const ApplicationMenu menu = build("Norvak");
    using Sections = std::vector<std::vector<std::string>>;
    // Services and Hide Others go, and with Services the run it stood alone in.
    EXPECT_EQ(section_labels(menu.submenus[0]), (Sections{{"About Norvak"}, {"Hide Norvak"}, {"Quit Norvak"}}));
    EXPECT_EQ(section_labels(menu.submenus[2]), (Sections{{"Undo", "Redo"}, {"Cut", "Copy", "Paste", "Select All"}}));
    EXPECT_EQ(section_labels(*find_submenu(menu, kWindowMenuId)), (Sections{{"Minimize", "Zoom"}, {"Close Window"}}));
    EXPECT_TRUE(gtk_sections(*find_submenu(menu, kHelpMenuId)).empty());

    // Leading, trailing and adjacent separators never make an empty section.
    Submenu ragged{"ragged", "Ragged", "Ragged", true, {}};
    // Dropping Services leaves three separators in a row between Copy and Paste, plus one at each
    // end, and just two sections may come of it. Kinds other than these two get a blank label, so
    // one that slipped through would show as an extra empty string.
    for (MenuItemKind kind : {Separator, Copy, Separator, Separator, Services, Separator, Paste, Separator})
        ragged.entries.push_back(MenuItem{"", kind,
                                          kind == Copy    ? "Copy"
                                          : kind == Paste ? "Paste"
                                                          : "",
                                          "", true, std::nullopt, std::nullopt});
    EXPECT_EQ(section_labels(ragged), (Sections{{"Copy"}, {"Paste"}}));
}

TEST(GtkBar, LeavesOutEverySubmenuThatWouldOpenAnEmptyBox)
{
    std::vector<std::string> titles;
    const ApplicationMenu menu = build("Norvak");
    for (const Submenu* submenu : gtk_bar_submenus(menu))
        titles.push_back(submenu->title);
    // Help is the one default submenu missing here, because gtk_sections finds nothing to show in
    // it.
    EXPECT_EQ(titles, (std::vector<std::string>{"Norvak", "File", "Edit", "View", "Window"}));

    // Items without a GTK counterpart empty a submenu as much as no items do.
    ApplicationMenu services{"bar", {}};
    services.submenus.push_back(Submenu{"only", "Only Services", "Only Services", true, {}});
    services.submenus.back().entries.push_back(MenuItem{"", Services, "Services", "", true, std::nullopt, {}});
    EXPECT_TRUE(gtk_bar_submenus(services).empty());
}

TEST(GtkActions, EveryInstalledKindHasItsOwnActionAndTheOmittedOnesNone)
{
    const MenuItemKind omitted[] = {Services, HideOthers, Separator};
    for (MenuItemKind kind : omitted)
        EXPECT_TRUE(gtk_action_name(kind).empty());

    const MenuItemKind installed[] = {About, Hide,  Quit,      CloseWindow, Undo,     Redo, Cut,
                                      Copy,  Paste, SelectAll, FullScreen,  Minimize, Zoom};
    // Two kinds that shared an action would collapse into one entry, so the size check below
    // proves the names distinct. The set holds views, so the names must outlive the call that
    // returns them.
    std::set<std::string_view> names;
    for (MenuItemKind kind : installed) {
        const std::string_view name = gtk_action_name(kind);
        EXPECT_TRUE(name.starts_with("app.") || name.starts_with("win.")) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), std::size(installed));
    EXPECT_EQ(gtk_action_name(Quit), "app.quit");
    EXPECT_EQ(gtk_action_name(CloseWindow), "win.close");
}

} // namespace
} // namespace norvak::shell::gtk
