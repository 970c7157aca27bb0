/*
 * Exercises check_access against the grant in the built bundle and against small grants assembled
 * by hand. A grant maps a command to allow entries and deny entries. A call passes the command, a
 * window label, a web view label and the page's origin, and gets back the allow entries that fit,
 * so an empty result means refusal. A deny entry that fits the origin empties the result whatever
 * the allow entries say.
 */
#include "config/config.hpp"
#include "config/permissions.hpp"

#include <gtest/gtest.h>

namespace norvak {
namespace {

Origin origin_of(OriginKind kind, std::string_view url)
{
    // The parse result is dereferenced unchecked, so the URL passed in has to be one that parses.
    return Origin{kind, *Url::parse(url)};
}

const Origin kPortal = origin_of(OriginKind::Remote, "https://portaal.norvak.nl/app/");
const Origin kLocal = origin_of(OriginKind::Local, "shell://localhost/");

// Local entries in these tests leave the URL pattern empty, while remote ones always give one.
GrantEntry entry(OriginKind kind, std::vector<std::string> windows, std::vector<std::string> webviews = {},
                 std::string url_pattern = {}, std::optional<std::uint64_t> scope = {})
{
    GrantEntry e;
    e.origin_kind = kind;
    e.url_pattern = std::move(url_pattern);
    e.window_patterns = std::move(windows);
    e.webview_patterns = std::move(webviews);
    e.scope = scope;
    return e;
}

TEST(CheckAccess, ThisSystemsGrantRefusesEveryCommandFromEveryOrigin)
{
    auto bundle = build_application_config({});
    ASSERT_TRUE(bundle);
    for (std::string_view command :
         {"plugin:window|start_dragging", "plugin:webview|print", "plugin:event|listen", "plugin:app|version",
          "plugin:window|no_such_command", "plugin:__SHELL_CHANNEL__|fetch"}) {
        for (const Origin& origin : {kPortal, kLocal}) {
            SCOPED_TRACE(std::string(command) + " from " + origin.url.text());
            EXPECT_TRUE(check_access(bundle->grant, command, "main", "main", origin).empty());
        }
    }
}

TEST(CheckAccess, MatchesOriginsAndLabels)
{
    const std::string kCommand = "plugin:window|set_title";
    PermissionGrant grant;
    // The scopes 1, 2 and 3 serve as tags that show which entries were kept. Entry 3 has no window
    // pattern, so only a web view label can match it.
    grant.allow[kCommand] = {
        entry(OriginKind::Local, {"main"}, {}, {}, 1),
        entry(OriginKind::Remote, {"pop*"}, {}, "https://portaal.norvak.nl/*", 2),
        entry(OriginKind::Remote, {}, {"view-?"}, "https://*.norvak.nl/app/*", 3),
    };
    struct Case {
        std::string_view name;
        std::string_view window;
        std::string_view webview;
        Origin origin;
        std::vector<std::uint64_t> scopes;
    };
    // For "popup" with "view-1" on the portal page, "pop*" fits the window and "view-?" fits the
    // web view, which gives {2, 3} in entry order. With window "other" only entry 3 is left. In
    // the last row "hr" fills the first star of the URL pattern and "x" the last.
    for (const Case& c : std::initializer_list<Case>{
             {"local entry for a local page", "main", "other", kLocal, {1}},
             {"local entry never fits a remote page", "main", "other", kPortal, {}},
             {"remote entries only for remote pages", "popup", "view-1", kLocal, {}},
             {"window pattern with a wildcard", "popup", "other", kPortal, {2}},
             {"web view pattern, or else the window pattern", "popup", "view-1", kPortal, {2, 3}},
             {"web view pattern alone", "other", "view-1", kPortal, {3}},
             {"patterns match the whole label", "main2", "view-12", kLocal, {}},
             {"label case matters", "Main", "VIEW-1", kLocal, {}},
             {"URL outside the pattern",
              "popup",
              "view-1",
              origin_of(OriginKind::Remote, "https://evil.example/portaal.norvak.nl/"),
              {}},
             {"subdomain inside the URL pattern",
              "other",
              "view-1",
              origin_of(OriginKind::Remote, "https://hr.norvak.nl/app/x"),
              {3}},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint64_t> scopes;
        // The scope is dereferenced, so every entry of this grant must carry one.
        for (const GrantEntry& kept : check_access(grant, kCommand, c.window, c.webview, c.origin))
            scopes.push_back(*kept.scope);
        EXPECT_EQ(scopes, c.scopes);
    }
    // The command is looked up by its exact name: "set_titles" finds nothing although "set_title"
    // is a prefix of it.
    EXPECT_TRUE(check_access(grant, "plugin:window|set_titles", "main", "main", kLocal).empty());
}

TEST(CheckAccess, AFittingDenyEntryRefusesWhateverTheLabels)
{
    const std::string kCommand = "plugin:webview|print";
    PermissionGrant grant;
    grant.allow[kCommand] = {entry(OriginKind::Local, {"*"}), entry(OriginKind::Remote, {"*"}, {}, "*")};
    // This label pattern fits none of the labels used below, yet the portal call is refused:
    // origin and URL alone decide a denial.
    grant.deny[kCommand] = {entry(OriginKind::Remote, {"nothing-matches-this"}, {}, "https://portaal.norvak.nl/*")};

    EXPECT_TRUE(check_access(grant, kCommand, "main", "main", kPortal).empty());
    // The deny entry's origin does not fit these pages, so the allow entries decide.
    EXPECT_EQ(check_access(grant, kCommand, "main", "main", kLocal).size(), 1u);
    // This page is remote too, but lies outside the deny entry's URL pattern, so the "*" allow
    // entry is returned.
    EXPECT_EQ(
        check_access(grant, kCommand, "main", "main", origin_of(OriginKind::Remote, "https://other.example/")).size(),
        1u);

    // An entry without any label pattern still denies: the local call that returned one entry
    // above now returns none.
    grant.deny[kCommand].push_back(entry(OriginKind::Local, {}));
    EXPECT_TRUE(check_access(grant, kCommand, "main", "main", kLocal).empty());
}

} // namespace
} // namespace norvak
