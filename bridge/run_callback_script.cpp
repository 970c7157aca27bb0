#include "run_callback_script.hpp"

#include "overloaded.hpp"
#include "page_json.hpp"

#include <algorithm>

namespace norvak::bridge {
namespace {

// U+2028 and U+2029 end a line in older script engines even inside string
// literals; as JSON escapes they mean the same value and break nothing.
std::string escape_line_separators(std::string text)
{
    constexpr std::string_view kSeparators[] = {"\u2028", "\u2029"};
    constexpr std::string_view kEscapes[] = {"\\u2028", "\\u2029"};
    std::string out;
    std::size_t done = 0;
    for (std::size_t at = text.find("\xe2\x80"); at != std::string::npos; at = text.find("\xe2\x80", at + 1)) {
        for (std::size_t k = 0; k < 2; ++k) {
            if (text.compare(at, kSeparators[k].size(), kSeparators[k]) != 0) continue;
            out.append(text, done, at - done).append(kEscapes[k]);
            done = at + kSeparators[k].size();
        }
    }
    if (done == 0) return text;
    out.append(text, done);
    return out;
}

std::string bytes_as_json(const shell::Bytes& bytes)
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

Answer json_answer(CallbackId id, CallbackId failure_id, const nlohmann::json& value)
{
    auto text = to_json_text(value);
    if (!text) return {failure_id, json_string_literal(text.error().message)};
    return {id, std::move(*text)};
}

} // namespace

std::size_t wrapped_length(std::string_view json_text)
{
    auto escapes =
        static_cast<std::size_t>(std::ranges::count_if(json_text, [](char c) { return c == '\\' || c == '\''; }));
    return std::string_view("JSON.parse('')").size() + json_text.size() + escapes;
}

std::string callback_data(std::string json_text)
{
    json_text = escape_line_separators(std::move(json_text));
    bool compound = json_text.starts_with('{') || json_text.starts_with('[');
    // The writer puts a key right before its colon, so this finds every
    // "__proto__" key; a key that merely ends in one costs only the wrapping.
    bool wants_parse = compound && (json_text.size() > kLiteralDataLimit || json_text.contains("\"__proto__\":"));
    if (!wants_parse || wrapped_length(json_text) >= kWrappedDataLimit) return json_text;

    std::string wrapped = "JSON.parse('";
    wrapped.reserve(wrapped_length(json_text));
    for (char c : json_text) {
        if (c == '\\' || c == '\'') wrapped += '\\';
        wrapped += c;
    }
    return wrapped += "')";
}

std::string run_callback_script(CallbackId success_id, CallbackId failure_id, const InvocationResult& result)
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
    return "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(answer.id) + ", " +
           callback_data(std::move(answer.json_text)) + ")";
}

} // namespace norvak::bridge
