/*
 * Picks a content type from the bytes where they reveal one, and otherwise from the end of the
 * request path.
 */
#include "content_type.hpp"

#include "assets/content_sniffer.hpp"

#include <algorithm>
#include <array>

namespace norvak::assets {
namespace {

struct SuffixType {
    std::string_view suffix;
    std::string_view content_type;
};

// Searched from front to back for an exact match, so the entries need no sorting.
constexpr auto kSuffixTypes = std::to_array<SuffixType>({
    {"bin", "application/octet-stream"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
});

constexpr std::string_view kOtherSuffixType = "text/html";

} // namespace

std::string_view suffix_content_type(std::string_view request_path)
{
    // The last dot counts even in a directory name: "a.b/c" gives the suffix "b/c", which is not
    // listed and so becomes text/html, while "app.min.js" gives "js".
    std::size_t dot = request_path.rfind('.');
    std::string_view suffix = dot == std::string_view::npos ? request_path : request_path.substr(dot + 1);
    auto it = std::ranges::find(kSuffixTypes, suffix, &SuffixType::suffix);
    return it == kSuffixTypes.end() ? kOtherSuffixType : it->content_type;
}

std::string_view choose_content_type(std::string_view request_path, std::span<const std::uint8_t> bytes)
{
    // An svg file that opens with an xml declaration would be sniffed as text/xml. The check is
    // case-sensitive, so a path ending in ".SVG" is still sniffed.
    if (!request_path.ends_with(".svg"))
        if (auto sniffed = sniff_content_type(bytes)) return *sniffed;
    return suffix_content_type(request_path);
}

} // namespace norvak::assets
