/*
 * Grants capture by exact string comparison of the page's parsed origin with the list; a URL that
 * does not parse is refused.
 */
#include "media_capture.hpp"

#include "base/url.hpp"

#include <algorithm>

namespace norvak::shell {

bool allows_media_capture(std::span<const std::string> origins, std::string_view page_url)
{
    auto url = Url::parse(page_url);
    if (!url) return false;
    const std::string origin = url->origin();
    // Tested first, so even a listed "null" matches nothing.
    return origin != "null" && std::ranges::find(origins, origin) != origins.end();
}

} // namespace norvak::shell
