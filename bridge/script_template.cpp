/*
 * Escapes the separators in a copy; the caller's text stays unchanged.
 */
#include "bridge/script_template.hpp"

#include "bridge/page_json.hpp"

namespace norvak::bridge {

std::string script_literal(std::string_view json_text)
{
    return escape_line_separators(std::string(json_text));
}

} // namespace norvak::bridge
