#include "url.hpp"

#include "local_schemes.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <memory>

namespace norvak {
namespace {

struct UriDeleter {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};

struct SpecialScheme {
    std::string_view name;
    std::optional<std::uint16_t> default_port;
};

// The URL Standard's special schemes; they get a lower-case host and a path
// of at least "/".
constexpr std::array<SpecialScheme, 6> kSpecialSchemes = {{
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
    {"ftp", 21},
    {"file", std::nullopt},
}};

const SpecialScheme* special_scheme(std::string_view scheme)
{
    auto it = std::ranges::find(kSpecialSchemes, scheme, &SpecialScheme::name);
    return it == kSpecialSchemes.end() ? nullptr : &*it;
}

bool has_tuple_origin(std::string_view scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
           scheme == kLocalScheme || scheme == kInvocationScheme;
}

// The authority of "scheme://authority/...", as written; empty without one.
std::string_view written_authority(std::string_view text)
{
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || !text.substr(colon + 1).starts_with("//")) return {};
    std::string_view rest = text.substr(colon + 3);
    return rest.substr(0, rest.find_first_of("/?#"));
}

// The parser decodes escapes in hosts. The URL Standard then refuses a host
// of a special scheme that holds one of these, and keeps the host of any
// other scheme as written, escapes included: "shell://local%68ost" is not
// "shell://localhost" to the web engine, so it must not be to us either.
bool host_as_the_engine_reads_it(std::string_view host, std::string_view authority, bool special)
{
    // The parser ends the user info at the first "@".
    if (!special) return !authority.substr(authority.find('@') + 1).contains('%');
    if (authority.contains('['))
        return std::ranges::all_of(host, [](char c) { return g_ascii_isxdigit(c) || c == ':' || c == '.'; });
    return std::ranges::none_of(host, [](unsigned char c) {
        return c <= 0x20 || c == 0x7f || std::string_view("#%/:<>?@[\\]^|").contains(static_cast<char>(c));
    });
}

// The URL Standard keeps a "%" that starts no escape as written; the parser
// refuses the whole URL for it, although the web engine hands out such URLs
// (a page at "?q=100%"). Past the authority it is written as the escape of
// itself instead, which changes no origin.
std::string with_stray_percents_escaped(std::string_view text)
{
    std::size_t from = text.find(':');
    if (from == std::string_view::npos) return std::string(text);
    if (text.substr(from + 1).starts_with("//")) from += 3 + written_authority(text).size();
    std::string escaped(text.substr(0, from));
    for (std::size_t i = from; i < text.size(); ++i) {
        escaped += text[i];
        const bool starts_escape =
            i + 2 < text.size() && g_ascii_isxdigit(text[i + 1]) && g_ascii_isxdigit(text[i + 2]);
        if (text[i] == '%' && !starts_escape) escaped += "25";
    }
    return escaped;
}

std::string lowercase(std::string text)
{
    std::ranges::transform(text, text.begin(), [](char c) { return g_ascii_tolower(c); });
    return text;
}

} // namespace

Result<Url> Url::parse(std::string_view text)
{
    // The parser reads a C string; a NUL would silently cut the URL short.
    if (text.contains('\0')) return fail("url", "NUL character in URL");
    std::string owned = with_stray_percents_escaped(text);
    GError* error = nullptr;
    std::unique_ptr<GUri, UriDeleter> uri(g_uri_parse(owned.c_str(), G_URI_FLAGS_ENCODED, &error));
    if (!uri) {
        std::string message = error ? error->message : "invalid URL";
        g_clear_error(&error);
        return fail("url", message);
    }

    Url url;
    url.scheme_ = lowercase(g_uri_get_scheme(uri.get()));
    const SpecialScheme* special = special_scheme(url.scheme_);
    const char* host = g_uri_get_host(uri.get());
    if (host) {
        if (!host_as_the_engine_reads_it(host, written_authority(text), special != nullptr))
            return fail("url", "invalid host in \"" + owned + "\"");
        url.host_ = special ? lowercase(host) : host;
        // The parser hands IPv6 addresses back without their brackets.
        if (url.host_.contains(':')) url.host_ = "[" + url.host_ + "]";
    }
    if (special && special->name != "file" && url.host_.empty())
        return fail("url", "missing host in \"" + owned + "\"");
    int port = g_uri_get_port(uri.get());
    if (port >= 0 && !(special && special->default_port == port)) url.port_ = static_cast<std::uint16_t>(port);
    url.path_ = g_uri_get_path(uri.get());
    if (special && url.path_.empty()) url.path_ = "/";

    url.text_ = url.scheme_ + ":";
    if (host) {
        url.text_ += "//";
        if (const char* userinfo = g_uri_get_userinfo(uri.get())) url.text_ += std::string(userinfo) + "@";
        url.text_ += url.host_;
        if (url.port_) url.text_ += ":" + std::to_string(*url.port_);
    } else if (url.path_.starts_with("//")) {
        // Without a host, a path that starts with "//" would read back as one.
        url.text_ += "/.";
    }
    url.text_ += url.path_;
    if (const char* query = g_uri_get_query(uri.get())) url.text_ += std::string("?") + query;
    if (const char* fragment = g_uri_get_fragment(uri.get())) url.text_ += std::string("#") + fragment;
    return url;
}

std::string Url::origin() const
{
    // A blob: URL carries the origin of the URL it was made under.
    if (scheme_ == "blob") {
        auto inner = Url::parse(path_);
        return inner && (inner->scheme() == "http" || inner->scheme() == "https") ? inner->origin() : "null";
    }
    if (!has_tuple_origin(scheme_) || host_.empty()) return "null";
    std::string result = scheme_ + "://" + host_;
    if (port_) result += ":" + std::to_string(*port_);
    return result;
}

} // namespace norvak
