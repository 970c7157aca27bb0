#include "shell/menu.hpp"

#include <gtest/gtest.h>

#include <set>

namespace norvak::shell {
namespace {

using enum MenuItemKind;
using enum Modifier;

PackageDescription norvak_package()
{
    return PackageDescription{"Norvak", SemanticVersion{1, 8, 0, {}, {}}, "", "Norvak bv werknemersapp (desktop)",
                              "norvak"};
}

ApplicationMenu build(std::string_view application_name)
{
    auto menu = build_default_menu(norvak_package(), application_name);
    EXPECT_TRUE(menu) << (menu ? "" : menu.error().render());
    return menu ? std::move(*menu) : ApplicationMenu{};
}

struct Row {
    std::string_view submenu;
    MenuItemKind kind;
    std::string_view label;
    std::optional<Shortcut> shortcut;
    std::string_view action;
};

TEST(DefaultMenu, MatchesTheLayoutEntryByEntry)
{
    const std::vector<Row> expected = {
        {"Norvak", About, "About Norvak", std::nullopt, ""},
        {"Norvak", Separator, "", std::nullopt, ""},
        {"Norvak", Services, "Services", std::nullopt, ""},
        {"Norvak", Separator, "", std::nullopt, ""},
        {"Norvak", Hide, "Hide Norvak", Shortcut{"h", Command}, "hide:"},
        {"Norvak", HideOthers, "Hide Others", Shortcut{"h", Option | Command}, "hideOtherApplications:"},
        {"Norvak", Separator, "", std::nullopt, ""},
        {"Norvak", Quit, "Quit Norvak", Shortcut{"q", Command}, "terminate:"},
        {"File", CloseWindow, "Close Window", Shortcut{"w", Command}, "performClose:"},
        {"Edit", Undo, "Undo", Shortcut{"z", Command}, "undo:"},
        {"Edit", Redo, "Redo", Shortcut{"z", Shift | Command}, "redo:"},
        {"Edit", Separator, "", std::nullopt, ""},
        {"Edit", Cut, "Cut", Shortcut{"x", Command}, "cut:"},
        {"Edit", Copy, "Copy", Shortcut{"c", Command}, "copy:"},
        {"Edit", Paste, "Paste", Shortcut{"v", Command}, "paste:"},
        {"Edit", SelectAll, "Select All", Shortcut{"a", Command}, "selectAll:"},
        {"View", FullScreen, "Toggle Full Screen", Shortcut{"f", Control | Command}, "toggleFullScreen:"},
        {"Window", Minimize, "Minimize", Shortcut{"m", Command}, "performMiniaturize:"},
        {"Window", Zoom, "Zoom", std::nullopt, "performZoom:"},
        {"Window", Separator, "", std::nullopt, ""},
        {"Window", CloseWindow, "Close Window", Shortcut{"w", Command}, "performClose:"},
    };

    const ApplicationMenu menu = build("Norvak");
    std::vector<std::string> titles;
    std::vector<Row> actual;
    for (const Submenu& submenu : menu.submenus) {
        titles.push_back(submenu.title);
        EXPECT_TRUE(submenu.enabled) << submenu.title;
        for (const MenuItem& item : submenu.entries) {
            EXPECT_TRUE(item.enabled) << item.label;
            actual.push_back({submenu.title, item.kind, item.label, item.shortcut, item.action});
        }
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Norvak", "File", "Edit", "View", "Window", "Help"}));
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i) + ": " + std::string(expected[i].label));
        EXPECT_EQ(actual[i].submenu, expected[i].submenu);
        EXPECT_EQ(actual[i].kind, expected[i].kind);
        EXPECT_EQ(actual[i].label, expected[i].label);
        EXPECT_EQ(actual[i].shortcut, expected[i].shortcut);
        EXPECT_EQ(actual[i].action, expected[i].action);
    }
}

TEST(DefaultMenu, OnlyTheAboutItemHoldsTheAboutInfo)
{
    const ApplicationMenu menu = build("Norvak");
    int holders = 0;
    for (const Submenu& submenu : menu.submenus)
        for (const MenuItem& item : submenu.entries)
            if (item.about) {
                ++holders;
                EXPECT_EQ(item.kind, About);
                EXPECT_EQ(*item.about, (AboutInfo{"Norvak", "1.8.0"}));
            }
    EXPECT_EQ(holders, 1);
}

TEST(DefaultMenu, IdsAreUniqueAcrossMenusAndReservedOnlyForWindowAndHelp)
{
    std::set<std::string> ids;
    std::size_t count = 0;
    // Two builds: uniqueness holds in the process, not just within one menu.
    for (const ApplicationMenu& menu : {build("Norvak"), build("Norvak")}) {
        ids.insert(menu.id);
        ++count;
        for (const Submenu& submenu : menu.submenus) {
            ++count;
            ids.insert(submenu.id);
            for (const MenuItem& item : submenu.entries) {
                ++count;
                ids.insert(item.id);
                EXPECT_NE(item.id, kWindowMenuId);
                EXPECT_NE(item.id, kHelpMenuId);
            }
        }
    }
    // The reserved ids repeat in the second build by design; everything else is fresh.
    EXPECT_EQ(ids.size(), count - 2);

    const ApplicationMenu menu = build("Norvak");
    const Submenu* window = find_submenu(menu, kWindowMenuId);
    const Submenu* help = find_submenu(menu, kHelpMenuId);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(window->title, "Window");
    EXPECT_EQ(help->title, "Help");
    EXPECT_TRUE(help->entries.empty());
    EXPECT_EQ(find_submenu(menu, "__shell_view_menu__"), nullptr);
}

TEST(DefaultMenu, ComposedLabelsFollowTheMnemonicRuleAndKeepTheSpaceForNoName)
{
    struct Case {
        std::string_view name;
        std::string_view about, hide, quit;
    };
    const Case cases[] = {
        {"Nor&vak", "About Norvak", "Hide Norvak", "Quit Norvak"},
        {"Nor&&vak", "About Nor&vak", "Hide Nor&vak", "Quit Nor&vak"},
        {"", "About ", "Hide ", "Quit "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const ApplicationMenu menu = build(c.name);
        const std::vector<MenuItem>& entries = menu.submenus.front().entries;
        EXPECT_EQ(entries[0].label, c.about);
        EXPECT_EQ(entries[4].label, c.hide);
        EXPECT_EQ(entries[7].label, c.quit);
        // The package name titles the submenu whatever the system calls the application.
        EXPECT_EQ(menu.submenus.front().title, "Norvak");
    }
}

TEST(DefaultMenu, SubmenuTitlesCarryAMnemonicOnTheirFirstLetter)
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
        auto menu = build_default_menu(package, "Norvak");
        ASSERT_TRUE(menu);
        std::vector<std::string> titles;
        for (const Submenu& submenu : menu->submenus)
            titles.push_back(gtk_mnemonic_label(submenu.marked_title));
        EXPECT_EQ(titles, c.gtk_titles);
        EXPECT_EQ(menu->submenus.front().title, c.package_name);
    }
}

TEST(MnemonicMarks, ResolveForDisplayAndForGtk)
{
    struct Case {
        std::string_view marked, shown, gtk;
    };
    const Case cases[] = {
        {"&Copy", "Copy", "_Copy"},
        {"Cu&t", "Cut", "Cu_t"},
        {"C&lose Window", "Close Window", "C_lose Window"},
        {"Salt && Pepper", "Salt & Pepper", "Salt & Pepper"},
        {"&&&Quit", "&Quit", "&_Quit"},
        {"my_app &Help", "my_app Help", "my__app _Help"},
        {"trailing&", "trailing", "trailing_"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strip_mnemonic_marks(c.marked), c.shown) << c.marked;
        EXPECT_EQ(gtk_mnemonic_label(c.marked), c.gtk) << c.marked;
    }
}

TEST(GtkAccelerators, MapModifiersAndKeepCommandControlApart)
{
    struct Case {
        Shortcut shortcut;
        std::string_view accelerator;
    };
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
    EXPECT_EQ(hide.shortcut, (Shortcut{"h", Command}));
    EXPECT_TRUE(gtk_accelerators(hide).empty());
    EXPECT_EQ(gtk_action_name(Hide), "win.hide");
}

// The labels of each GTK section, in order.
std::vector<std::vector<std::string>> section_labels(const Submenu& submenu)
{
    std::vector<std::vector<std::string>> labels;
    for (const auto& section : gtk_sections(submenu)) {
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
    for (MenuItemKind kind : {Separator, Copy, Separator, Separator, Services, Separator, Paste, Separator})
        ragged.entries.push_back(MenuItem{"", kind,
                                          kind == Copy    ? "Copy"
                                          : kind == Paste ? "Paste"
                                                          : "",
                                          "", true, std::nullopt, "", std::nullopt});
    EXPECT_EQ(section_labels(ragged), (Sections{{"Copy"}, {"Paste"}}));
}

TEST(GtkBar, LeavesOutEverySubmenuThatWouldOpenAnEmptyBox)
{
    std::vector<std::string> titles;
    const ApplicationMenu menu = build("Norvak");
    for (const Submenu* submenu : gtk_bar_submenus(menu))
        titles.push_back(submenu->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Norvak", "File", "Edit", "View", "Window"}));

    // Items without a GTK counterpart empty a submenu as much as no items do.
    ApplicationMenu services{"bar", {}};
    services.submenus.push_back(Submenu{"only", "Only Services", "Only Services", true, {}});
    services.submenus.back().entries.push_back(MenuItem{"", Services, "Services", "", true, std::nullopt, "", {}});
    EXPECT_TRUE(gtk_bar_submenus(services).empty());
}

TEST(GtkActions, EveryInstalledKindHasItsOwnActionAndTheOmittedOnesNone)
{
    const MenuItemKind omitted[] = {Services, HideOthers, Separator};
    for (MenuItemKind kind : omitted)
        EXPECT_TRUE(gtk_action_name(kind).empty());

    const MenuItemKind installed[] = {About, Hide,  Quit,      CloseWindow, Undo,     Redo, Cut,
                                      Copy,  Paste, SelectAll, FullScreen,  Minimize, Zoom};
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
} // namespace norvak::shell
