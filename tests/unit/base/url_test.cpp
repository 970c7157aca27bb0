#include "base/url.hpp"
#include "base/utf8.hpp"
#include "node_runner.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace norvak {
namespace {

// Where this system deliberately parts from the URL Standard, the expected
// value is ours and Node's differing value is checked too, so the table
// shows the difference instead of hiding it.
struct UrlCase {
    std::string_view input;
    std::optional<std::string_view> own_origin = {};
    std::optional<std::string_view> own_pathname = {};
    // Refused here although Node parses it.
    bool own_refusal = false;
};

const std::vector<UrlCase> kUrlCases = {
    // The portal address and a local test server.
    {"https://portaal.norvak.nl/app/"},
    {"http://127.0.0.1:8123/app/"},
    {"https://portaal.norvak.nl/app/route?tab=1#top"},
    // The web engine serves each custom scheme as its own origin and sends
    // "shell://localhost" as the Origin of a shell page; the URL Standard
    // calls the origin of these non-special schemes opaque ("null").
    {"shell://localhost", "shell://localhost"},
    {"shell://localhost/", "shell://localhost"},
    {"shell://localhost/deep/route?q=1#f", "shell://localhost"},
    {"shell://otherhost/x", "shell://otherhost"},
    {"ipc://localhost/plugin%3Awindow%7Cstart_dragging", "ipc://localhost"},
    // Non-special hosts keep their letter case.
    {"shell://LocalHost/A", "shell://LocalHost"},
    // Origin header values.
    {"https://portaal.norvak.nl"},
    {"http://127.0.0.1:8401"},
    {"null"},
    // Opaque origins.
    {"data:text/html,<p>hi</p>"},
    {"about:blank"},
    {"mailto:hr@norvak.nl"},
    {"blob:https://portaal.norvak.nl/0f6c"},
    // Default ports, letter case, IPv6, not absolute.
    {"https://x:443/"},
    {"http://x:80/a"},
    {"https://x:8443/"},
    {"http://x:/"},
    {"HTTPS://EXAMPLE.com"},
    {"http://[::1]:8080/"},
    {"https://x:99999/"},
    {"/app/"},
    {""},
    // Found by fuzzing: a host-less path that starts with "//" must not read
    // back as a host, and a NUL must not cut the URL short.
    {"zz:/..//x"},
    {std::string_view("https://portaal.norvak.nl\0.evil/", 32)},
    {std::string_view("shell://localhost\0.evil/", 24)},
    // Escapes in hosts: refused in a special scheme's host once decoded, as
    // the URL Standard does; a custom scheme's host is read as written by
    // the engine, so one with an escape is not taken for another host.
    {"ws://%23"},
    {"http://a%3Ab/"},
    {"https://portaal.norvak.nl%2F.evil/"},
    {"http://%5B::1%5D/"},
    {"shell://local%68ost/", std::nullopt, std::nullopt, true},
    // The RFC 3986 parser decodes escapes of unreserved characters; the URL
    // Standard keeps them as written.
    {"https://x/%7e", std::nullopt, "/~"},
    // A "%" that starts no escape is kept by the URL Standard and refused by
    // the RFC 3986 parser; it is read as the escape of itself.
    {"https://portaal.norvak.nl/app/100%", std::nullopt, "/app/100%25"},
    {"https://portaal.norvak.nl/a%zz/", std::nullopt, "/a%25zz/"},
};

struct NodeAnswer {
    bool error = false;
    std::string href, protocol, host, port, pathname, origin;
};

// Runs Node's URL class over the inputs; absent when Node cannot be run.
std::optional<std::vector<NodeAnswer>> ask_node(const std::vector<std::string_view>& texts)
{
    nlohmann::json inputs = nlohmann::json::array();
    for (std::string_view text : texts)
        inputs.push_back(text);
    const auto run = norvak::testing::run_node({NORVAK_URL_ORACLE, inputs.dump()});
    if (run.status != 0) return std::nullopt;
    const std::string& text = run.output;

    std::vector<NodeAnswer> answers;
    for (const nlohmann::json& item : nlohmann::json::parse(text)) {
        if (item.contains("error")) {
            answers.emplace_back().error = true;
            continue;
        }
        answers.push_back({false, item.at("href"), item.at("protocol"), item.at("host"), item.at("port"),
                           item.at("pathname"), item.at("origin")});
    }
    return answers;
}

TEST(Url, ParsesTheShapesOfThisSystemAsNodeDoes)
{
    std::vector<std::string_view> inputs;
    for (const UrlCase& c : kUrlCases)
        inputs.push_back(c.input);
    auto answers = ask_node(inputs);
    ASSERT_TRUE(answers) << "node " << NORVAK_URL_ORACLE << " failed";
    ASSERT_EQ(answers->size(), kUrlCases.size());

    for (std::size_t i = 0; i < kUrlCases.size(); ++i) {
        const UrlCase& c = kUrlCases[i];
        const NodeAnswer& node = (*answers)[i];
        SCOPED_TRACE(std::string(c.input));
        auto url = Url::parse(c.input);
        if (c.own_refusal) {
            EXPECT_FALSE(node.error);
            EXPECT_FALSE(url.has_value());
            continue;
        }
        if (node.error) {
            EXPECT_FALSE(url.has_value());
            continue;
        }
        ASSERT_TRUE(url.has_value()) << url.error().message;

        std::string pathname = c.own_pathname ? std::string(*c.own_pathname) : node.pathname;
        std::string href = node.href;
        if (c.own_pathname) {
            EXPECT_NE(node.pathname, *c.own_pathname);
            href.replace(href.find(node.pathname), node.pathname.size(), pathname);
        }
        EXPECT_EQ(url->text(), href);
        EXPECT_EQ(url->scheme() + ":", node.protocol);
        EXPECT_EQ(url->host() + (url->port() ? ":" + std::to_string(*url->port()) : ""), node.host);
        EXPECT_EQ(url->port() ? std::to_string(*url->port()) : "", node.port);
        EXPECT_EQ(url->path(), pathname);
        if (c.own_origin) {
            EXPECT_EQ(node.origin, "null");
            EXPECT_EQ(url->origin(), *c.own_origin);
        } else {
            EXPECT_EQ(url->origin(), node.origin);
        }
    }
}

// Pages live at such URLs, and a page's URL is the origin of what it sends
// over the channel; only the host decides the origin.
TEST(Url, TakesAStrayPercentSignPastTheAuthorityOnly)
{
    for (std::string_view text : {"https://portaal.norvak.nl/app/?q=%zz", "https://portaal.norvak.nl/app/#100%"}) {
        auto url = Url::parse(text);
        ASSERT_TRUE(url.has_value()) << text;
        EXPECT_EQ(url->origin(), "https://portaal.norvak.nl");
    }
    EXPECT_FALSE(Url::parse("https://portaal%zz.norvak.nl/app/").has_value());
}

// Every input the URL fuzzer kept, read by both parsers. Where they differ,
// the difference may only ever make this system trust less: an origin it
// takes for the portal or for the local origin must be that origin to the
// URL Standard too.
TEST(Url, TrustsNoOriginNodeReadsOtherwiseOnTheFuzzCorpus)
{
    std::vector<std::string> corpus;
    for (const auto& entry : std::filesystem::directory_iterator(NORVAK_URL_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(file), {}};
        // Node receives the inputs as JSON text, which carries only UTF-8.
        if (is_valid_utf8(text)) corpus.push_back(std::move(text));
    }
    ASSERT_GT(corpus.size(), 50u);
    auto answers = ask_node({corpus.begin(), corpus.end()});
    ASSERT_TRUE(answers) << "node " << NORVAK_URL_ORACLE << " failed";
    ASSERT_EQ(answers->size(), corpus.size());

    const auto lower = [](std::string text) {
        for (char& c : text)
            c = g_ascii_tolower(c);
        return text;
    };
    const std::string trusted[] = {"https://portaal.norvak.nl", "shell://localhost"};
    int both = 0, differ = 0;
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        auto url = Url::parse(corpus[i]);
        if (!url || url->origin() == "null") continue;
        const NodeAnswer& node = (*answers)[i];
        SCOPED_TRACE(corpus[i]);
        // Node calls the origin of a custom scheme opaque; the engine, and
        // this system, use its scheme and host.
        std::string theirs = node.error              ? "(refused)"
                             : node.origin != "null" ? node.origin
                                                     : node.protocol + "//" + node.host;
        ++both;
        if (url->origin() != theirs) ++differ;
        for (const std::string& origin : trusted) {
            if (lower(url->origin()) == origin) {
                EXPECT_EQ(lower(theirs), origin);
            }
        }
    }
    std::cout << both << " corpus inputs with an origin, " << differ << " of them read otherwise by Node\n";
}

} // namespace
} // namespace norvak
