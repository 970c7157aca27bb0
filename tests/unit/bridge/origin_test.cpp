/*
 * Checks one URL at a time that an origin counts as local only if its parsed scheme is shell and
 * its parsed host is exactly localhost. The classifier is given the parsed URL, not the text of
 * the case.
 */
#include "bridge/origin.hpp"

#include <gtest/gtest.h>

namespace norvak::bridge {
namespace {

TEST(ClassifyOrigin, DecidesByParsedSchemeAndHost)
{
    struct Case {
        std::string_view url;
        OriginKind kind;
    };
    // The word localhost as part of a longer host, in a path or in a query does not count. Letter
    // case and a port change nothing.
    for (const Case& c : std::initializer_list<Case>{
             {"shell://localhost", OriginKind::Local},
             {"shell://localhost/index.html?x#y", OriginKind::Local},
             {"SHELL://LOCALHOST/", OriginKind::Local},
             {"shell://localhost:80/", OriginKind::Local},
             {"shell://localhost.evil/", OriginKind::Remote},
             {"shell://evil/localhost", OriginKind::Remote},
             {"shell://evil/?shell://localhost", OriginKind::Remote},
             {"https://localhost/", OriginKind::Remote},
             {"http://localhost/", OriginKind::Remote},
             {"ipc://localhost/", OriginKind::Remote},
             {"https://portaal.norvak.nl/app/", OriginKind::Remote},
         }) {
        SCOPED_TRACE(c.url);
        auto url = Url::parse(c.url);
        ASSERT_TRUE(url);
        Origin origin = classify_origin(*url);
        EXPECT_EQ(origin.kind, c.kind);
        EXPECT_EQ(origin.url.text(), url->text());
    }
}

} // namespace
} // namespace norvak::bridge
