/*
 * Sends requests for the local front end through answer_local_request and checks status, body and
 * headers. One group uses the origin built from the application's configuration and its embedded
 * page; the other uses fixture tables to show which asset is picked and what happens when there is
 * none. The last test covers web_view_origin, whose text the answers carry as
 * Access-Control-Allow-Origin.
 */
#include "asset_fixture.hpp"
#include "assets/asset_table.hpp"
#include "assets/local_origin.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace norvak::assets {
namespace {

using namespace std::string_literals;
using testing::AssetFixture;
using testing::brotli;

constexpr std::string_view kPlaceholderPage = "<!doctype html><meta charset=\"utf-8\"><title>Norvak</title>\n";

std::string text_of(const Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Keeps order and repeats, so comparing the result with a list also catches a header that is
// extra, doubled or out of place.
std::vector<std::string> header_names(const HttpResponse& response)
{
    std::vector<std::string> names;
    for (const HttpHeader& header : response.headers.entries())
        names.push_back(header.name);
    return names;
}

// A plain GET with no headers and an empty body, for tests where only the URL matters.
HttpRequest get(std::string url)
{
    return {"GET", std::move(url), {}, {}};
}

// The origin as the application builds it: the configured window's start
// URL and the configured security settings.
class ConfiguredLocalOrigin : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto built = build_application_config(embedded_assets());
        ASSERT_TRUE(built) << built.error().render();
        // The bundle must reach its member before origin_ is filled, since origin_ keeps a pointer
        // to the security settings inside it. A pointer into the local result would dangle once
        // SetUp returns.
        bundle_ = std::move(*built);
        origin_ = {bundle_.assets, web_view_origin(bundle_.config.windows.at(0).url), &bundle_.config.security};
    }

    // Declared before origin_, which points into it, so it is destroyed after origin_.
    ConfigBundle bundle_;
    LocalOrigin origin_;
};

// Holds no status or body, because each row expects 200 and the same page; only the content type
// varies.
struct RequestCase {
    std::string_view label;
    std::string method;
    std::string url;
    std::string body;
    std::string_view content_type;
};

TEST_F(ConfiguredLocalOrigin, EveryRequestGetsThePlaceholderPage)
{
    // The portal's origin, whichever portal this build was made for.
    ASSERT_TRUE(origin_.web_view_origin.starts_with("https://") || origin_.web_view_origin.starts_with("http://"));
    // Parsing the origin and asking for its origin again gives the same text, so it carries no
    // path, trailing slash or default port.
    ASSERT_EQ(Url::parse(origin_.web_view_origin)->origin(), origin_.web_view_origin);

    // The table has a single asset, so unknown paths end at the index page while the type still
    // follows the requested path. For x.svg the suffix gives image/svg+xml although the body is
    // html; for a.js the body is sniffed and its doctype gives text/html. On another host the path
    // is ignored, so even x.svg there is typed as the index.
    for (const RequestCase& c : std::initializer_list<RequestCase>{
             {"bare origin", "GET", "shell://localhost", "", "text/html"},
             {"bare origin with slash", "GET", "shell://localhost/", "", "text/html"},
             {"deep route with query and fragment", "GET", "shell://localhost/team/rooster/week?id=4&x=y#today", "",
              "text/html"},
             {"index without suffix", "GET", "shell://localhost/index", "", "text/html"},
             {"explicit index", "GET", "shell://localhost/index.html", "", "text/html"},
             {"svg is never sniffed", "GET", "shell://localhost/x.svg", "", "image/svg+xml"},
             {"sniffing wins over .js", "GET", "shell://localhost/a.js", "", "text/html"},
             {"query plays no part in the suffix", "GET", "shell://localhost/x.svg?v=a.js", "", "image/svg+xml"},
             {"fragment plays no part in the suffix", "GET", "shell://localhost/x.js#a.svg", "", "text/html"},
             {"other host", "GET", "shell://otherhost/", "", "text/html"},
             {"other host is the bare origin, suffix and all", "GET", "shell://otherhost/x.svg", "", "text/html"},
             {"escaped space", "GET", "shell://localhost/a%20b.svg", "", "image/svg+xml"},
             {"invalid escape", "GET", "shell://localhost/%FF", "", "text/html"},
             {"double slash", "GET", "shell://localhost//", "", "text/html"},
             {"post with body", "POST", "shell://localhost/", "{\"a\":1}", "text/html"},
             {"put", "PUT", "shell://localhost/x.svg", "data", "image/svg+xml"},
             {"options", "OPTIONS", "shell://localhost/", "", "text/html"},
         }) {
        SCOPED_TRACE(std::string(c.label));
        // The request names a foreign Origin on purpose: the answer must carry the configured
        // origin and not echo this one.
        HttpRequest request{c.method, c.url, {{"Origin", "https://elders.example"}}, {c.body.begin(), c.body.end()}};
        HttpResponse response = answer_local_request(origin_, request);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(text_of(response.body), kPlaceholderPage);
        EXPECT_EQ(response.headers.find("Content-Type"), c.content_type);
        // The portal's origin whoever asked; no policy header, no extras.
        EXPECT_EQ(response.headers.find("Access-Control-Allow-Origin"), origin_.web_view_origin);
        EXPECT_FALSE(response.headers.find("Content-Security-Policy"));
        // Comparing the full list proves that there are exactly these two headers, in this order.
        EXPECT_EQ(header_names(response), (std::vector<std::string>{"Access-Control-Allow-Origin", "Content-Type"}));
    }
}

// Values are set at 6, 0 and 11, but the headers come out as 0, 6 and 11: the slot fixes the
// order, not the time of assignment. Slots left unset produce no header, and the two built-in
// headers follow the configured ones.
TEST_F(ConfiguredLocalOrigin, ConfiguredResponseHeadersComeFirstInTheirOrder)
{
    // Works on a copy, so the bundle keeps its own settings. The copy must live until the request
    // is answered, because origin_ holds only its address.
    SecurityConfig security = bundle_.config.security;
    ResponseHeaders values;
    values[6] = "same-origin"; // Cross-Origin-Opener-Policy
    values[0] = "true";        // Access-Control-Allow-Credentials
    values[11] = "nosniff";    // X-Content-Type-Options
    security.response_headers = values;
    origin_.security = &security;

    HttpResponse response = answer_local_request(origin_, get("shell://localhost/"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(header_names(response),
              (std::vector<std::string>{"Access-Control-Allow-Credentials", "Cross-Origin-Opener-Policy",
                                        "X-Content-Type-Options", "Access-Control-Allow-Origin", "Content-Type"}));
    EXPECT_EQ(response.headers.find("Cross-Origin-Opener-Policy"), "same-origin");
}

// A line break would end the header early and turn the rest of the value into a header of its own.
// The whole request fails with 500 instead of the one header being dropped.
TEST_F(ConfiguredLocalOrigin, AHeaderValueThatCannotBeSentIsAFailureAnswer)
{
    SecurityConfig security = bundle_.config.security;
    ResponseHeaders values;
    values[10] = "*\r\nSet-Cookie: a=b"; // Timing-Allow-Origin
    security.response_headers = values;
    origin_.security = &security;

    HttpResponse response = answer_local_request(origin_, get("shell://localhost/"));
    EXPECT_EQ(response.status, 500);
    // The message names the header but does not repeat its value.
    EXPECT_EQ(text_of(response.body), "invalid value for header Timing-Allow-Origin");
    EXPECT_EQ(response.headers.find("Content-Type"), "text/plain");
    // The failure answer still carries the allowed origin next to its own Content-Type.
    EXPECT_EQ(response.headers.find("Access-Control-Allow-Origin"), origin_.web_view_origin);
    EXPECT_FALSE(response.headers.find("Timing-Allow-Origin"));
}

// Here the bad value is the origin itself, which a failure answer would otherwise carry too. It
// has to go, so Content-Type is the only header left.
TEST(LocalOrigin, AnOriginThatCannotBeSentIsLeftOutOfTheFailureAnswer)
{
    // The null pointer means there are no security settings, and so no configured headers.
    const LocalOrigin origin{embedded_assets(), "https://x\nSet-Cookie: a=b", nullptr};
    HttpResponse response = answer_local_request(origin, get("shell://localhost/"));
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(text_of(response.body), "invalid value for header Access-Control-Allow-Origin");
    EXPECT_EQ(header_names(response), std::vector<std::string>{"Content-Type"});
}

// Unlike RequestCase, each row has its own body, because the body shows which asset was picked.
struct FixtureCase {
    std::string_view label;
    std::string url;
    std::uint16_t status;
    std::string_view content_type;
    std::string body;
};

// For "team" the keys tried are "/team", "/team.html", "/team/index.html" and finally
// "/index.html"; the first that decompresses is served. The fixture holds both team pages, so a
// wrong order shows in the body, and "/index.html.html" does the same for the path itself.
TEST(LocalOrigin, CandidatesAreTriedInOrder)
{
    // 0xC3 opens a two-byte sequence that "(" cannot continue, and 0xFF is never valid in UTF-8.
    // Repair replaces each with the three bytes of U+FFFD, so these 4 bytes become 8, while the
    // .bin key returns them as they are.
    const std::string invalid_utf8 = "A\xC3(\xFF";
    AssetFixture fixture({
        {"/index.html", brotli("<html>root")},
        {"/index.html.html", brotli("<html>index.html.html")},
        {"/team.html", brotli("<html>team.html")},
        {"/team/index.html", brotli("<html>team/index.html")},
        {"/docs/index.html", brotli("<html>docs/index.html")},
        // A stream that does not decompress counts as absent.
        {"/broken.html", {0x1B, 0xFF, 0x00, 0x42}},
        {"/broken/index.html", brotli("<html>broken/index.html")},
        {"/a b.txt", brotli("spaced")},
        {"/\xEF\xBF\xBD.txt", brotli("replacement")},
        {"/page.html", brotli(invalid_utf8)},
        {"/raw.bin", brotli(invalid_utf8)},
        {"/logo.svg", brotli("<?xml version=\"1.0\"?><svg/>")},
        {"/data.json", brotli("{\"ok\":true}")},
        {"/run", brotli("#!/bin/sh\n")},
    });
    const LocalOrigin origin{fixture.table(), "https://portaal.norvak.nl", nullptr};

    // A trailing slash does not count, so "docs/" reaches "/docs/index.html". For "broken" the
    // .html key exists but its stream is damaged, and the search goes on to "/broken/index.html".
    for (const FixtureCase& c : std::initializer_list<FixtureCase>{
             {"the path itself first", "shell://localhost/index.html", 200, "text/html", "<html>root"},
             {"then with .html", "shell://localhost/team", 200, "text/html", "<html>team.html"},
             {"then with /index.html", "shell://localhost/docs/", 200, "text/html", "<html>docs/index.html"},
             {"corrupt stream falls through", "shell://localhost/broken", 200, "text/html", "<html>broken/index.html"},
             {"then the index", "shell://localhost/missing/route", 200, "text/html", "<html>root"},
             {"space decoded", "shell://localhost/a%20b.txt", 200, "text/plain", "spaced"},
             {"invalid escape is U+FFFD", "shell://localhost/%FF.txt", 200, "text/plain", "replacement"},
             {"html keys are served repaired", "shell://localhost/page.html", 200, "text/html",
              "A\xEF\xBF\xBD(\xEF\xBF\xBD"},
             {"other keys are served unchanged", "shell://localhost/raw.bin", 200, "application/octet-stream",
              invalid_utf8},
             {"svg keeps its type", "shell://localhost/logo.svg", 200, "image/svg+xml",
              "<?xml version=\"1.0\"?><svg/>"},
             {"suffix type", "shell://localhost/data.json", 200, "application/json", "{\"ok\":true}"},
             {"shell script sniffed", "shell://localhost/run", 200, "text/x-shellscript", "#!/bin/sh\n"},
         }) {
        SCOPED_TRACE(std::string(c.label));
        HttpResponse response = answer_local_request(origin, get(c.url));
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.headers.find("Content-Type"), c.content_type);
        EXPECT_EQ(text_of(response.body), c.body);
        EXPECT_EQ(response.headers.find("Access-Control-Allow-Origin"), "https://portaal.norvak.nl");
    }
}

TEST(LocalOrigin, NoCandidateFoundNamesTheRequestPath)
{
    // The index exists but its stream is damaged, so even the last candidate fails. "/other.html"
    // is sound, which shows that no unrelated asset is served instead.
    AssetFixture fixture({{"/other.html", brotli("<html>")}, {"/index.html", {0xFF, 0xFF}}});
    const LocalOrigin origin{fixture.table(), "http://127.0.0.1:8123", nullptr};

    // The message gives the path after decoding, without query, fragment or outer slashes:
    // "/a/b/?q=1#f" is reported as "a/b". A bare origin is reported as index.html.
    for (const FixtureCase& c : std::initializer_list<FixtureCase>{
             {"bare origin", "shell://localhost", 500, "text/plain", "asset not found: index.html"},
             {"deep route", "shell://localhost/a/b/?q=1#f", 500, "text/plain", "asset not found: a/b"},
             {"decoded path", "shell://localhost/%FFx%20y", 500, "text/plain", "asset not found: \xEF\xBF\xBDx y"},
         }) {
        SCOPED_TRACE(std::string(c.label));
        HttpResponse response = answer_local_request(origin, get(c.url));
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.headers.find("Content-Type"), c.content_type);
        EXPECT_EQ(text_of(response.body), c.body);
        EXPECT_EQ(response.headers.find("Access-Control-Allow-Origin"), "http://127.0.0.1:8123");
    }
}

struct OriginCase {
    std::string_view label;
    WindowUrl url;
    std::string_view origin;
};

// The text must be a valid URL, because the parse result is used directly.
WindowUrl external(std::string_view text)
{
    return ExternalUrl{*Url::parse(text)};
}
// Has the same precondition as external, but wraps the URL as the custom protocol kind.
WindowUrl custom(std::string_view text)
{
    return CustomProtocolUrl{*Url::parse(text)};
}

// A port stays only when it is not the scheme's default: 443 disappears from https, 8443 stays,
// and 80 disappears from http. Scheme and host come out in lower case for the portal. URLs without
// a host, such as data and mailto, give the text "null", while an app path gives the local front
// end's own origin.
TEST(WebViewOrigin, IsTheStartUrlsOriginText)
{
    for (const OriginCase& c : std::initializer_list<OriginCase>{
             {"portal", external("https://portaal.norvak.nl/app/"), "https://portaal.norvak.nl"},
             {"https default port", external("https://portaal.norvak.nl:443/app/"), "https://portaal.norvak.nl"},
             {"https other port", external("https://portaal.norvak.nl:8443/app/"), "https://portaal.norvak.nl:8443"},
             {"http with port", external("http://127.0.0.1:8123/app/"), "http://127.0.0.1:8123"},
             {"http default port", external("http://127.0.0.1:80/"), "http://127.0.0.1"},
             {"upper case", external("HTTPS://Portaal.Norvak.NL/app/"), "https://portaal.norvak.nl"},
             {"data", custom("data:text/html,<p>hi</p>"), "null"},
             {"opaque", custom("about:blank"), "null"},
             {"opaque mailto", custom("mailto:hr@norvak.nl"), "null"},
             {"local front end path", AppPath{"index.html"}, "shell://localhost"},
             {"local origin URL", custom("shell://localhost/index.html"), "shell://localhost"},
         }) {
        EXPECT_EQ(web_view_origin(c.url), c.origin) << c.label;
    }
}

} // namespace
} // namespace norvak::assets
