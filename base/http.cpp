/*
 * Looks headers up by name, ignoring ASCII case, and builds plain-text answers.
 */
#include "http.hpp"

#include <algorithm>

namespace norvak {

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::optional<std::string_view> HttpHeaders::find(std::string_view name) const
{
    auto it = std::ranges::find_if(entries_, [&](const HttpHeader& h) { return equals_ignoring_case(h.name, name); });
    if (it == entries_.end()) return std::nullopt;
    // The view points into the stored entry, so a later append to these headers can leave it
    // dangling.
    return it->value;
}

HttpResponse text_response(std::uint16_t status, std::string_view body, HttpHeaders headers)
{
    // Appended last, so a Content-Type the caller already passed stays in front and is the one
    // find returns.
    headers.append("Content-Type", "text/plain");
    return HttpResponse{status, std::move(headers), Bytes(body.begin(), body.end())};
}

} // namespace norvak
