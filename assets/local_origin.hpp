#pragma once

#include "base/http.hpp"
#include "config/config.hpp"
#include "config/embedded_asset_table.hpp"

#include <string>

namespace norvak::assets {

// The origin text of a window's start URL: "null" for data: URLs and opaque
// origins, "shell://localhost" for a path of the local front end, otherwise
// scheme "://" host and ":" port when the port is not the default.
[[nodiscard]] std::string web_view_origin(const WindowUrl& start_url);

// What one web view's local-origin handler keeps for its whole life.
struct LocalOrigin {
    EmbeddedAssetTable assets;
    // Sent as Access-Control-Allow-Origin on every answer.
    std::string web_view_origin;
    // Not owned; outlives the handler. Null means no extra response headers.
    const SecurityConfig* security = nullptr;
};

// The whole answer to one shell:// request. Only the URL is read: method,
// headers and body do not change the answer. Pure and safe to call from
// several threads at once.
[[nodiscard]] HttpResponse answer_local_request(const LocalOrigin& origin, const HttpRequest& request);

} // namespace norvak::assets
