#pragma once

#include "base/error.hpp"
#include "base/http.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace norvak::bridge {

// Deeper JSON from a page is refused before any value is built: writing and
// destroying a value recurse once per level.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Parses JSON text a page sent. The error's message is the text the page is
// answered with: the parser's own, or the depth limit's.
[[nodiscard]] Result<nlohmann::json> parse_page_json(std::string_view text);

// The value as JSON text; a value that cannot be written (a string that is
// not UTF-8) is an error with the writer's text.
[[nodiscard]] Result<std::string> to_json_text(const nlohmann::json& value);

// A JSON string of the text in ASCII alone, whatever bytes the text holds.
[[nodiscard]] std::string json_string_literal(std::string_view text);

} // namespace norvak::bridge
