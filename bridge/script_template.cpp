#include "bridge/script_template.hpp"

namespace norvak::bridge {

std::string json_parse_expression(std::string_view json_text)
{
    std::string out = "JSON.parse('";
    out.reserve(json_text.size() + 16);
    for (const char c : json_text) {
        if (c == '\\' || c == '\'') out.push_back('\\');
        out.push_back(c);
    }
    out.append("')");
    return out;
}

} // namespace norvak::bridge
