#include "run_callback_script.hpp"

#include "base/overloaded.hpp"
#include "base/script_template.hpp"
#include "page_json.hpp"
#include "page_scripts.hpp"

#include <algorithm>

namespace norvak::bridge {
namespace {

// Writes the bytes 1 and 20 as [1,20], and no bytes as [].
std::string bytes_as_json(const Bytes& bytes)
{
    std::string text = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(bytes[i]);
    }
    return text += ']';
}

struct Answer {
    CallbackId id;
    std::string json_text;
};

// Chooses the id together with the text: when the value cannot be written, the answer moves to
// failure_id, so the success id never receives error text.
Answer json_answer(CallbackId id, CallbackId failure_id, const nlohmann::json& value)
{
    auto text = to_json_text(value);
    if (!text) return {failure_id, json_string_literal(text.error().message)};
    return {id, std::move(*text)};
}

} // namespace

std::size_t wrapped_length(std::string_view json_text)
{
    // Each backslash or single quote needs one more backslash in the wrapped form: ["it's"] gives
    // 14 + 8 + 1 = 23.
    auto escapes =
        static_cast<std::size_t>(std::ranges::count_if(json_text, [](char c) { return c == '\\' || c == '\''; }));
    return std::string_view("JSON.parse('')").size() + json_text.size() + escapes;
}

std::string callback_data(std::string json_text)
{
    // Only objects and arrays are ever wrapped; a string or number stays a literal at any size.
    bool compound = json_text.starts_with('{') || json_text.starts_with('[');
    // The writer puts a key right before its colon, so this finds every
    // "__proto__" key; a key that merely ends in one costs only the wrapping.
    // The size is the JSON text's own, before any escape is added.
    bool wants_parse = compound && (json_text.size() > kLiteralDataLimit || json_text.contains("\"__proto__\":"));
    json_text = escape_line_separators(std::move(json_text));
    // Measured after the separator escapes, since each one adds a backslash that wrapping doubles.
    if (!wants_parse || wrapped_length(json_text) >= kWrappedDataLimit) return json_text;

    std::string wrapped = "JSON.parse('";
    wrapped.reserve(wrapped_length(json_text));
    for (char c : json_text) {
        // The script parser takes this level of backslashes away again, so JSON.parse sees the
        // JSON text itself.
        if (c == '\\' || c == '\'') wrapped += '\\';
        wrapped += c;
    }
    return wrapped += "')";
}

std::string only_in_document(std::string script, const std::optional<std::string>& page_mark)
{
    if (!page_mark) return script;
    return "if (window.__SHELL_INTERNALS__." + std::string(kPageMarkName) + " === " + json_string_literal(*page_mark) +
           ") " + script;
}

std::string run_callback_script(CallbackId success_id, CallbackId failure_id, const InvocationResult& result,
                                const std::optional<std::string>& page_mark)
{
    Answer answer =
        std::visit(Overloaded{
                       [&](const Succeeded& success) { return json_answer(success_id, failure_id, success.value); },
                       [&](const SucceededWithBytes& success) {
                           return Answer{success_id, bytes_as_json(success.bytes)};
                       },
                       [&](const Failed& failure) { return json_answer(failure_id, failure_id, failure.value); },
                   },
                   result);
    return only_in_document("window.__SHELL_INTERNALS__.runCallback(" + std::to_string(answer.id) + ", " +
                                callback_data(std::move(answer.json_text)) + ")",
                            page_mark);
}

} // namespace norvak::bridge
