/*
 * Reads an invocation out of an HTTP request in two steps. parse_scheme_head takes the command
 * from the URL and the content type, key, origin and callback ids from the headers, stopping at
 * the first test that fails. The caller then passes the head to add_scheme_body, which reads the
 * body by the content type found earlier. The small readers at the top each consume the front of a
 * string view, so the media type is parsed by calling them in sequence.
 */
#include "scheme_request.hpp"

#include "header_value.hpp"
#include "invocation_limits.hpp"
#include "page_json.hpp"

#include "base/percent_decoding.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace norvak::bridge {
namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::string_view kJson = "application/json";

std::unexpected<Error> refuse(std::string text)
{
    return fail("invocation", std::move(text));
}

// The characters HTTP allows in a token. Separators such as '/', ';', '=' and the double quote are
// left out, which is what ends a token in media_type_essence.
bool is_token_char(char c)
{
    const char lower = ascii_lower(c);
    return (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Reads a run of token characters from the front of `text`.
std::string_view take_token(std::string_view& text)
{
    auto end = std::ranges::find_if_not(text, is_token_char);
    auto token = text.substr(0, static_cast<std::size_t>(end - text.begin()));
    text.remove_prefix(token.size());
    return token;
}

void skip_spaces(std::string_view& text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
}

// Consumes a quoted string and its quotes. On failure the text is left untouched, so the caller
// can try a plain token instead; an unclosed quote then fails there too, because a quote is no
// token character.
bool take_quoted(std::string_view& text)
{
    if (!text.starts_with('"')) return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        // The character after a backslash is skipped, so an escaped quote does not end the string.
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"') {
            text.remove_prefix(i + 1);
            return true;
        }
    }
    return false;
}

// The lower-case "type/subtype" of a media type with optional parameters.
std::optional<std::string> media_type_essence(std::string_view text)
{
    skip_spaces(text);
    std::string_view type = take_token(text);
    if (type.empty() || !text.starts_with('/')) return std::nullopt;
    text.remove_prefix(1);
    std::string_view subtype = take_token(text);
    if (subtype.empty()) return std::nullopt;
    // Parameters are checked for form and then dropped: "Application/JSON; charset=utf-8" becomes
    // "application/json", while "application/json; charset" is refused for its missing '='.
    for (;;) {
        skip_spaces(text);
        if (text.empty()) break;
        if (!text.starts_with(';')) return std::nullopt;
        text.remove_prefix(1);
        skip_spaces(text);
        // Empty parameters are accepted, as in "text/plain;;" or after a trailing semicolon.
        if (text.empty() || text.starts_with(';')) continue;
        if (take_token(text).empty() || !text.starts_with('=')) return std::nullopt;
        text.remove_prefix(1);
        if (!take_quoted(text) && take_token(text).empty()) return std::nullopt;
    }
    std::string essence = std::string(type) + "/" + std::string(subtype);
    // body_of compares the essence exactly with lower-case names, so the case must be settled
    // here.
    std::ranges::transform(essence, essence.begin(), ascii_lower);
    return essence;
}

// The path of "ipc://localhost/<command>" without its "/". Read by hand
// rather than by the URL parser, which refuses the invalid percent
// sequences this step must replace.
std::string command_of(std::string_view url)
{
    auto authority = url.find("://");
    if (authority == std::string_view::npos) return {};
    // The search starts behind "://". If '?' or '#' comes before any '/', the URL has no path and
    // the command is empty.
    auto path_start = url.find_first_of("/?#", authority + 3);
    if (path_start == std::string_view::npos || url[path_start] != '/') return {};
    std::string_view path = url.substr(path_start + 1);
    return percent_decode_lossy(path.substr(0, path.find_first_of("?#")));
}

// Every request of a page carries the same Origin, and parsing it took 2-4
// microseconds of each request; each thread keeps the last one it parsed.
Result<Url> origin_url_of(std::string_view text)
{
    thread_local std::string last_text;
    thread_local std::optional<Url> last_url;
    if (!last_url || text != last_text) {
        auto url = Url::parse(text);
        if (!url) return url;
        // Stored only after a successful parse, so a bad origin leaves the previous text and URL
        // in place as a matching pair.
        last_text = text;
        last_url = std::move(*url);
    }
    // Returns a copy; the caller may move from it without emptying the cached URL.
    return *last_url;
}

// The texts of one callback-id header's three tests.
struct IdHeader {
    std::string_view name;
    std::string_view missing;
    std::string_view not_text;
    std::string_view not_numeric;
};

constexpr IdHeader kSuccessIdHeader{"Shell-Callback", "missing Shell-Callback header",
                                    "Shell callback header value must be a string",
                                    "Shell callback header value must be a numeric string"};
constexpr IdHeader kFailureIdHeader{"Shell-Error", "missing Shell-Error header",
                                    "Shell error header value must be a string",
                                    "Shell error header value must be a numeric string"};

// Runs the three tests in the order of IdHeader's texts: present, visible ASCII, then readable as
// an unsigned 32-bit number. The first that fails decides the error text.
Result<CallbackId> callback_id(const HttpHeaders& headers, const IdHeader& header)
{
    auto value = headers.find(header.name);
    if (!value) return refuse(std::string(header.missing));
    if (!is_visible_ascii(*value)) return refuse(std::string(header.not_text));
    auto id = parse_header_u32(*value);
    if (!id) return refuse(std::string(header.not_numeric));
    return *id;
}

Result<InvocationBody> body_of(Bytes body, const std::string& content_type)
{
    // The size is tested first, so an oversized body is refused for its size whatever its content
    // type.
    if (body.size() > kMaxBodyBytes) return refuse(body_too_large_text());
    if (content_type == kOctetStream) return InvocationBody(std::move(body));
    if (content_type != kJson) return refuse("content type " + content_type + " is not implemented");
    // No bytes at all would not be valid JSON, so an empty body stands for an object without
    // members.
    if (body.empty()) return InvocationBody(nlohmann::json::object());
    // The parser reads the bytes in place; the view is valid because body lives until the return.
    auto value = parse_page_json(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    if (!value) return refuse(value.error().message);
    return InvocationBody(std::move(*value));
}

} // namespace

Result<SchemeHead> parse_scheme_head(HttpRequest http)
{
    // Octet-stream is the default: it stays when Content-Type is absent or not visible ASCII. A
    // visible value that is malformed is refused instead.
    SchemeHead head{{}, std::string(kOctetStream)};
    // A reference into head, so everything filled in below is part of the returned value.
    InvocationRequest& request = head.request;
    request.command = command_of(http.url);

    if (auto value = http.headers.find("Content-Type"); value && is_visible_ascii(*value)) {
        auto essence = media_type_essence(*value);
        if (!essence) return refuse("unknown content type");
        head.content_type = std::move(*essence);
    }

    auto key = http.headers.find("Shell-Invoke-Key");
    if (!key) return refuse("missing Shell-Invoke-Key header");
    if (!is_visible_ascii(*key)) return refuse("Shell invoke key header value must be a string");
    // The key is only carried along here; this function does not compare it with anything.
    request.key = *key;

    auto origin = http.headers.find("Origin");
    if (!origin) return refuse("missing Origin header");
    if (!is_visible_ascii(*origin)) return refuse("Origin header value must be a string");
    auto origin_url = origin_url_of(*origin);
    if (!origin_url) return refuse("Origin header is not a valid URL");
    request.origin_url = std::move(*origin_url);

    auto success_id = callback_id(http.headers, kSuccessIdHeader);
    if (!success_id) return std::unexpected(success_id.error());
    request.success_id = *success_id;
    auto failure_id = callback_id(http.headers, kFailureIdHeader);
    if (!failure_id) return std::unexpected(failure_id.error());
    request.failure_id = *failure_id;

    // Moved last, because all the lookups above read http.headers.
    request.headers = std::move(http.headers);
    return head;
}

Result<InvocationRequest> add_scheme_body(SchemeHead head, Bytes body)
{
    auto value = body_of(std::move(body), head.content_type);
    if (!value) return std::unexpected(value.error());
    head.request.body = std::move(*value);
    // A member is not moved implicitly on return, so without std::move the whole request, body
    // included, would be copied.
    return std::move(head.request);
}

} // namespace norvak::bridge
