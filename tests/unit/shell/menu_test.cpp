/*
 * Checks the default application menu as plain data: its submenu titles, entries, shortcuts, ids
 * and labels, and the function that resolves mnemonic marks. Most tests take their menu from the
 * fixture's build, which is given the name the system calls the application; one calls
 * build_default_menu itself with a changed package description. The tests share no objects, yet
 * ids are expected to stay distinct across builds in one process, so a test may not count on an id
 * having a fixed value beyond the two reserved ones.
 */
#include "default_menu.hpp"
#include "shell/menu.hpp"

#include <gtest/gtest.h>

#include <set>

namespace norvak::shell {
namespace {

using enum MenuItemKind;
using enum Modifier;

using menu_fixture::build;
using menu_fixture::norvak_package;

// One menu entry, flattened together with the title of its submenu. The texts are views, so the
// rows read from a menu are good only as long as that menu lives.
struct Row {
    std::string_view submenu;
    MenuItemKind kind;
    std::string_view label;
    std::optional<Shortcut> shortcut;
};

TEST(DefaultMenu, MatchesTheLayoutEntryByEntry)
{
    const std::vector<Row> expected = {
        {"Norvak", About, "About Norvak", std::nullopt},
        {"Norvak", Separator, "", std::nullopt},
        {"Norvak", Services, "Services", std::nullopt},
        {"Norvak", Separator, "", std::nullopt},
        {"Norvak", Hide, "Hide Norvak", Shortcut{"h", Command}},
        {"Norvak", HideOthers, "Hide Others", Shortcut{"h", Option | Command}},
        {"Norvak", Separator, "", std::nullopt},
        {"Norvak", Quit, "Quit Norvak", Shortcut{"q", Command}},
        {"File", CloseWindow, "Close Window", Shortcut{"w", Command}},
        {"Edit", Undo, "Undo", Shortcut{"z", Command}},
        {"Edit", Redo, "Redo", Shortcut{"z", Shift | Command}},
        {"Edit", Separator, "", std::nullopt},
        {"Edit", Cut, "Cut", Shortcut{"x", Command}},
        {"Edit", Copy, "Copy", Shortcut{"c", Command}},
        {"Edit", Paste, "Paste", Shortcut{"v", Command}},
        {"Edit", SelectAll, "Select All", Shortcut{"a", Command}},
        {"View", FullScreen, "Toggle Full Screen", Shortcut{"f", Control | Command}},
        {"Window", Minimize, "Minimize", Shortcut{"m", Command}},
        {"Window", Zoom, "Zoom", std::nullopt},
        {"Window", Separator, "", std::nullopt},
        {"Window", CloseWindow, "Close Window", Shortcut{"w", Command}},
    };

    const ApplicationMenu menu = build("Norvak");
    std::vector<std::string> titles;
    std::vector<Row> actual;
    for (const Submenu& submenu : menu.submenus) {
        titles.push_back(submenu.title);
        EXPECT_TRUE(submenu.enabled) << submenu.title;
        for (const MenuItem& item : submenu.entries) {
            EXPECT_TRUE(item.enabled) << item.label;
            actual.push_back({submenu.title, item.kind, item.label, item.shortcut});
        }
    }
    // Help has no entries and so leaves no row in the table above; this list of titles is what
    // notices it missing or out of place.
    EXPECT_EQ(titles, (std::vector<std::string>{"Norvak", "File", "Edit", "View", "Window", "Help"}));
    // Fatal on purpose: the loop below indexes the actual rows by the positions of the expected
    // ones, and a shorter menu would be read past its end.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i) + ": " + std::string(expected[i].label));
        EXPECT_EQ(actual[i].submenu, expected[i].submenu);
        EXPECT_EQ(actual[i].kind, expected[i].kind);
        EXPECT_EQ(actual[i].label, expected[i].label);
        EXPECT_EQ(actual[i].shortcut, expected[i].shortcut);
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
    // Needed beside the checks in the loop, which would not run at all for a menu that holds no
    // about info.
    EXPECT_EQ(holders, 1);
}

TEST(DefaultMenu, IdsAreUniqueAcrossMenusAndReservedOnlyForWindowAndHelp)
{
    // Each id goes into the set and each insertion is counted, so a repeated id leaves the set
    // smaller than the count. With 1 menu, 6 submenus and 21 entries a build gives 28 ids; two
    // builds count 56 and leave 54 in the set.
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
    // An id that no submenu has gives null, which is why the two lookups above are asserted before
    // they are used.
    EXPECT_EQ(find_submenu(menu, "__shell_view_menu__"), nullptr);
}

TEST(DefaultMenu, ComposedLabelsFollowTheMnemonicRuleAndKeepTheSpaceForNoName)
{
    // The name is what the system calls the application; the other three are the labels composed
    // from it.
    struct Case {
        std::string_view name;
        std::string_view about, hide, quit;
    };
    // One ampersand is a mark and vanishes, a doubled one stands for itself. An empty name still
    // leaves the verb with its space.
    const Case cases[] = {
        {"Nor&vak", "About Norvak", "Hide Norvak", "Quit Norvak"},
        {"Nor&&vak", "About Nor&vak", "Hide Nor&vak", "Quit Nor&vak"},
        {"", "About ", "Hide ", "Quit "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const ApplicationMenu menu = build(c.name);
        // The first submenu is the application's own; its entries 0, 4 and 7 are About, Hide and
        // Quit, in the order the layout test fixes.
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
    // The package name shows as it is: its marks are letters.
    for (std::string_view name : {"Norvak", "R&D_tools"}) {
        PackageDescription package = norvak_package();
        package.name = std::string(name);
        const ApplicationMenu menu = build_default_menu(package, "Norvak");
        std::vector<std::string> shown;
        for (const Submenu& submenu : menu.submenus) {
            // A name with an ampersand of its own needs that one doubled next to the leading mark,
            // as in "&R&&D_tools"; otherwise stripping the marks would show "RD_tools".
            EXPECT_TRUE(submenu.marked_title.starts_with('&')) << submenu.marked_title;
            shown.push_back(strip_mnemonic_marks(submenu.marked_title));
        }
        EXPECT_EQ(shown, (std::vector<std::string>{std::string(name), "File", "Edit", "View", "Window", "Help"}));
        EXPECT_EQ(menu.submenus.front().title, name);
    }
}

TEST(MnemonicMarks, ResolveForDisplay)
{
    // Marks resolve from left to right: in "&&&Quit" the first two make one shown ampersand and
    // the third marks the Q and is dropped. A mark with nothing behind it is dropped as well.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"&Copy", "Copy"}, {"Salt && Pepper", "Salt & Pepper"}, {"&&&Quit", "&Quit"}, {"trailing&", "trailing"},
        {"", ""},
    };
    for (const auto& [marked, shown] : cases)
        EXPECT_EQ(strip_mnemonic_marks(marked), shown) << marked;
}

} // namespace
} // namespace norvak::shell
