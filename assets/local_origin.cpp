#include "local_origin.hpp"

#include "assets/asset_table.hpp"
#include "assets/content_type.hpp"
#include "base/local_schemes.hpp"
#include "base/percent_decoding.hpp"
#include "base/utf8.hpp"

#include <algorithm>

namespace norvak::assets {
namespace {

// Control characters would let a configured value end its header line.
bool is_valid_header_value(std::string_view value)
{
    return std::ranges::none_of(value, [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; });
}

// Collects the configured headers first and the allowed origin last. The first invalid value fails
// the whole answer instead of being skipped.
Result<HttpHeaders> start_headers(const LocalOrigin& origin)
{
    HttpHeaders headers;
    if (origin.security && origin.security->response_headers) {
        const ResponseHeaders& values = *origin.security->response_headers;
        for (std::size_t i = 0; i < kResponseHeaderNames.size(); ++i) {
            // Values and names are parallel: the value at index i belongs to the name at index i.
            const std::optional<std::string>& value = values[i];
            if (!value) continue;
            std::string name(kResponseHeaderNames[i]);
            if (!is_valid_header_value(*value)) return fail("local origin", "invalid value for header " + name);
            headers.append(std::move(name), *value);
        }
    }
    if (!is_valid_header_value(origin.web_view_origin))
        return fail("local origin", "invalid value for header Access-Control-Allow-Origin");
    headers.append("Access-Control-Allow-Origin", origin.web_view_origin);
    return headers;
}

std::string request_path_of(std::string_view url)
{
    url = url.substr(0, url.find_first_of("?#"));
    // Any other host of the scheme is answered like the bare origin.
    std::string_view raw_path = url.starts_with(kLocalOrigin) ? url.substr(kLocalOrigin.size()) : "";
    if (raw_path.ends_with('/')) raw_path.remove_suffix(1);
    std::string path = percent_decode_lossy(raw_path);
    if (path.empty()) return "index.html";
    if (path.starts_with('/')) path.erase(0, 1);
    return path;
}

// Asset keys start with a slash, which request paths have normally lost by now.
std::string key_of(const std::string& candidate)
{
    return candidate.starts_with('/') ? candidate : "/" + candidate;
}

HttpResponse failure_answer(const LocalOrigin& origin, std::string_view text)
{
    HttpHeaders headers;
    // Checked again because this very value may be what failed in start_headers. With the header,
    // a page of that origin can read the error text.
    if (is_valid_header_value(origin.web_view_origin))
        headers.append("Access-Control-Allow-Origin", origin.web_view_origin);
    return text_response(500, text, std::move(headers));
}

Result<HttpResponse> make_answer(const LocalOrigin& origin, std::string_view url)
{
    auto headers = start_headers(origin);
    if (!headers) return std::unexpected(headers.error());
    const std::string request_path = request_path_of(url);

    std::string asset_key;
    std::optional<Bytes> bytes;
    // For "about" the keys are "/about", "/about.html", "/about/index.html" and "/index.html". The
    // last one gives the start page to paths that exist only as routes inside the front end. An
    // asset that fails to decompress counts as absent, and the next key is tried.
    for (const std::string& candidate :
         {request_path, request_path + ".html", request_path + "/index.html", std::string("index.html")}) {
        asset_key = key_of(candidate);
        bytes = get_asset(origin.assets, asset_key);
        if (bytes) break;
    }
    // Reached only when the start page could not be loaded either.
    if (!bytes) return failure_answer(origin, "asset not found: " + request_path);

    // Tests the key that was found, not the request, so "about" served from "/about.html" is
    // repaired too. Malformed UTF-8 becomes replacement characters, which can change the length.
    if (asset_key.ends_with(".html")) {
        std::string text = utf8_repair(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        bytes = Bytes(text.begin(), text.end());
    }
    // Chosen after the repair, from the final bytes; the suffix comes from the requested path, not
    // from the key that matched.
    headers->append("Content-Type", std::string(choose_content_type(request_path, *bytes)));
    return HttpResponse{200, std::move(*headers), std::move(*bytes)};
}

} // namespace

std::string web_view_origin(const WindowUrl& start_url)
{
    struct Visitor {
        // data: URLs and other opaque origins serialize as "null".
        std::string operator()(const ExternalUrl& external) const { return external.url.origin(); }
        std::string operator()(const CustomProtocolUrl& custom) const { return custom.url.origin(); }
        // A path of the local front end is loaded from the local origin.
        std::string operator()(const AppPath&) const { return std::string(kLocalOrigin); }
    };
    return std::visit(Visitor{}, start_url);
}

// The error's message becomes the body of the failure response.
HttpResponse answer_local_request(const LocalOrigin& origin, const HttpRequest& request)
{
    auto answer = make_answer(origin, request.url);
    if (!answer) return failure_answer(origin, answer.error().message);
    return std::move(*answer);
}

} // namespace norvak::assets
