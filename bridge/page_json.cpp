#include "page_json.hpp"

namespace norvak::bridge {
namespace {

// Counts bracket nesting outside strings. Malformed text is left to the
// parser; only its depth matters here.
bool nests_deeper_than(std::string_view text, std::size_t limit)
{
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            // Skips the escaped character, so that an escaped quote does not end the string and
            // expose its brackets to the count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 512, the 512th open bracket passes and the 513th ends the scan.
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The depth test above keeps a stray closer from wrapping the unsigned count round.
            --depth;
        }
    }
    return false;
}

} // namespace

Result<nlohmann::json> parse_page_json(std::string_view text)
{
    if (nests_deeper_than(text, kMaxJsonDepth))
        return fail("json", "JSON nesting is deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        return fail("json", error.what());
    }
}

Result<std::string> to_json_text(const nlohmann::json& value)
{
    try {
        return value.dump();
    } catch (const nlohmann::json::exception& error) {
        return fail("json", error.what());
    }
}

std::string json_string_literal(std::string_view text)
{
    // The third argument escapes non-ASCII characters; the last writes bytes that are not UTF-8 as
    // U+FFFD instead of throwing.
    return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

} // namespace norvak::bridge
