#include "app/url.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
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
    // The RFC 3986 parser decodes escapes of unreserved characters; the URL
    // Standard keeps them as written.
    {"https://x/%7e", std::nullopt, "/~"},
};

struct NodeAnswer {
    bool error = false;
    std::string href, protocol, host, port, pathname, origin;
};

// Runs Node's URL class over the inputs; absent when Node cannot be run.
std::optional<std::vector<NodeAnswer>> ask_node(const std::vector<UrlCase>& cases)
{
    nlohmann::json inputs = nlohmann::json::array();
    for (const UrlCase& c : cases)
        inputs.push_back(c.input);
    std::string argument = inputs.dump();
    std::vector<const char*> argv = {NORVAK_NODE, NORVAK_URL_ORACLE, argument.c_str(), nullptr};
    char* out = nullptr;
    int status = 0;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv.data()), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr,
                      &out, nullptr, &status, &error)) {
        g_clear_error(&error);
        return std::nullopt;
    }
    std::string text = out ? out : "";
    g_free(out);
    if (!g_spawn_check_wait_status(status, nullptr)) return std::nullopt;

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
    if (!std::filesystem::exists(NORVAK_NODE)) GTEST_SKIP() << "node is not installed";
    auto answers = ask_node(kUrlCases);
    ASSERT_TRUE(answers) << "node " << NORVAK_URL_ORACLE << " failed";
    ASSERT_EQ(answers->size(), kUrlCases.size());

    for (std::size_t i = 0; i < kUrlCases.size(); ++i) {
        const UrlCase& c = kUrlCases[i];
        const NodeAnswer& node = (*answers)[i];
        SCOPED_TRACE(std::string(c.input));
        auto url = Url::parse(c.input);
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

} // namespace
} // namespace norvak
