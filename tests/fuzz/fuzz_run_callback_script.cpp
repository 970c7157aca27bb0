// Input: JSON text, or raw bytes when it does not parse. The script's data
// must give back the JSON text: as itself, or through the JSON.parse form
// once its escapes are undone.
#include "fuzz_support.hpp"

#include "bridge/page_json.hpp"
#include "bridge/run_callback_script.hpp"

using namespace norvak;
using namespace norvak::bridge;

namespace {

std::string unescape(std::string_view literal)
{
    std::string text;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == '\\') {
            ++i;
            fuzz::require(i < literal.size() && (literal[i] == '\\' || literal[i] == '\''));
        } else {
            fuzz::require(literal[i] != '\'');
        }
        text += literal[i];
    }
    return text;
}

std::string escape_separators(std::string text)
{
    for (auto [raw, escaped] : {std::pair{"\u2028", "\\u2028"}, std::pair{"\u2029", "\\u2029"}})
        for (auto at = text.find(raw); at != std::string::npos; at = text.find(raw, at))
            text.replace(at, 3, escaped);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto value = parse_page_json(input);
    InvocationResult result =
        value ? InvocationResult(Succeeded{*value}) : InvocationResult(SucceededWithBytes{Bytes(data, data + size)});
    std::string script = run_callback_script(7, 9, result);

    constexpr std::string_view kPrefix = "window.__SHELL_INTERNALS__.runCallback(";
    fuzz::require(script.starts_with(kPrefix) && script.ends_with(")"));
    std::string_view rest = std::string_view(script).substr(kPrefix.size());
    rest.remove_suffix(1);
    bool success = rest.starts_with("7, ");
    fuzz::require(success || rest.starts_with("9, "));
    std::string_view data_text = rest.substr(3);

    if (!success) return 0; // The value was not UTF-8; its error text is checked by the unit tests.
    std::string expected = escape_separators(value ? value->dump() : nlohmann::json(Bytes(data, data + size)).dump());
    if (data_text.starts_with("JSON.parse('")) {
        fuzz::require(data_text.ends_with("')"));
        data_text.remove_prefix(12);
        data_text.remove_suffix(2);
        fuzz::require(unescape(data_text) == expected);
    } else {
        fuzz::require(data_text == expected);
        fuzz::require(expected.size() <= kLiteralDataLimit ||
                      !(expected.starts_with('{') || expected.starts_with('[')));
    }
    return 0;
}
