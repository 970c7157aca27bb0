/*
 * Runs a table of page addresses against a list of allowed origins to pin down which pages may
 * capture media.
 */
#include "shell/media_capture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace norvak::shell {
namespace {

TEST(MediaCapture, OnlyPagesOfTheListedOriginsMayCapture)
{
    const std::vector<std::string> origins = {"https://portaal.norvak.nl", "shell://localhost"};
    struct Case {
        std::string_view url;
        bool allowed;
    };
    // The port counts once defaults are filled in, so 443 matches an https origin without a port
    // while 8443 does not. Host case is ignored. A listed origin that is merely a prefix of the
    // host, or stands in the query, is no match.
    for (const Case& c : std::initializer_list<Case>{
             {"https://portaal.norvak.nl/app/", true},
             {"https://portaal.norvak.nl:443/app/rooster?week=3#x", true},
             {"https://PORTAAL.norvak.nl/app/", true},
             {"shell://localhost/", true},
             {"shell://localhost/deep/page", true},
             {"http://portaal.norvak.nl/app/", false},
             {"https://portaal.norvak.nl:8443/app/", false},
             {"https://portaal.norvak.nl.evil.example/app/", false},
             {"https://evil.example/?https://portaal.norvak.nl", false},
             {"shell://localhost.evil/", false},
             {"data:text/html,<p>hi</p>", false},
             {"about:blank", false},
             {"", false},
         }) {
        EXPECT_EQ(allows_media_capture(origins, c.url), c.allowed) << c.url;
    }
}

TEST(MediaCapture, AnOpaqueOriginNeverQualifies)
{
    // A data: page has an opaque origin, which is written as "null"; listing that very text must
    // still not let it in.
    const std::vector<std::string> origins = {"null"};
    EXPECT_FALSE(allows_media_capture(origins, "data:text/html,x"));
}

} // namespace
} // namespace norvak::shell
