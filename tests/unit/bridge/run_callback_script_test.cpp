/*
 * Checks the script text that hands a command's result to the page as a call with an id and data.
 * The data is either a plain JavaScript literal or a string passed through JSON.parse, depending
 * on the kind and length of the value and on `__proto__` keys. One helper wraps results into
 * scripts and another writes the expected call, so many cases compare the whole script.
 */
#include "bridge/run_callback_script.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvak::bridge {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The ids are fixed: an expected call with 1 means success, one with 2 failure.
std::string script_for(const InvocationResult& result)
{
    return run_callback_script(1, 2, result);
}

std::string call(int id, std::string_view data)
{
    return "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(id) + ", " + std::string(data) + ")";
}

// An object whose JSON text is exactly `length` bytes long.
nlohmann::json object_of_length(std::size_t length)
{
    // `{"a":""}` takes 8 bytes and the x's fill the rest. `length` must be at least 8, or the
    // unsigned subtraction wraps around.
    return {{"a", std::string(length - 8, 'x')}};
}

// The size rule reads the JSON text as written, before U+2028 is escaped.
TEST(RunCallbackScript, MeasuresTheTextBeforeEscapingLineSeparators)
{
    // ["…"] of line separators, three bytes each as written, six escaped.
    std::string text;
    // Room is kept for the next separator, 3 bytes, and for `["` and `"]`, 4 bytes, so the
    // finished JSON text never passes the limit.
    while (text.size() + 3 + 4 <= kLiteralDataLimit)
        text += "\u2028";
    const nlohmann::json value = nlohmann::json::array({text});
    ASSERT_LE(value.dump().size(), kLiteralDataLimit);
    const std::string script = script_for(Succeeded{value});
    EXPECT_THAT(script, Not(HasSubstr("JSON.parse")));
    // The separators fill at least the limit less 6 bytes and double when escaped, which gives at
    // least twice the limit less 12. The margin of 100 covers that.
    EXPECT_GT(script.size(), 2 * kLiteralDataLimit - 100) << "every separator is escaped";
}

// With the asking document's mark, nothing of the answer is evaluated in
// another document: the mark is compared first.
TEST(RunCallbackScript, RunsOnlyInTheDocumentWhoseMarkItCarries)
{
    // The quote in the mark shows that the mark is written as an escaped string literal.
    EXPECT_EQ(run_callback_script(1, 2, Succeeded{1}, std::string("5-6\"")),
              R"(if (window.__SHELL_INTERNALS__.__SHELL_PAGE__ === "5-6\"") )" + call(1, "1"));
}

TEST(RunCallbackScript, WrapsOnlyLargeObjectsAndArrays)
{
    // The limit itself still counts as small; one byte more is wrapped.
    auto at_limit = object_of_length(kLiteralDataLimit);
    auto over_limit = object_of_length(kLiteralDataLimit + 1);
    ASSERT_EQ(at_limit.dump().size(), kLiteralDataLimit);

    EXPECT_EQ(script_for(Succeeded{at_limit}), call(1, at_limit.dump()));
    EXPECT_EQ(script_for(Succeeded{over_limit}), call(1, "JSON.parse('" + over_limit.dump() + "')"));

    // This constructor makes an array of that many zeros. Its text is about twice the limit, since
    // each zero but the last brings a comma.
    nlohmann::json large_array(kLiteralDataLimit, 0);
    EXPECT_EQ(script_for(Succeeded{large_array}), call(1, "JSON.parse('" + large_array.dump() + "')"));
    std::string large_string(20'000, 'x');
    EXPECT_EQ(script_for(Succeeded{large_string}), call(1, nlohmann::json(large_string).dump()));
}

TEST(RunCallbackScript, EscapesBackslashesAndQuotesInTheWrappedForm)
{
    nlohmann::json value = {{"text", "it's a \\ and a \" " + std::string(kLiteralDataLimit, 'x')}};
    std::string script = script_for(Succeeded{value});
    // The text is escaped twice, for JSON and for the single-quoted string. A backslash becomes
    // two and then four, a double quote gets two backslashes, and the apostrophe, which JSON
    // leaves alone, gets one.
    EXPECT_THAT(script, HasSubstr(R"(JSON.parse('{"text":"it\'s a \\\\ and a \\" )"));
    EXPECT_EQ(callback_data(value.dump()).size(), wrapped_length(value.dump()));
}

TEST(RunCallbackScript, ParsesProtoKeysAsOwnKeys)
{
    struct Case {
        nlohmann::json value;
        std::string data;
    };
    // In an object literal a `__proto__` key sets the prototype, while JSON.parse makes it an
    // ordinary property, so even small values with such a key are wrapped. As an array element or
    // inside a string the word is no key, and the plain literal stays.
    for (const Case& c : std::initializer_list<Case>{
             {nlohmann::json::parse(R"({"__proto__":{"isAdmin":true}})"),
              R"(JSON.parse('{"__proto__":{"isAdmin":true}}'))"},
             {nlohmann::json::parse(R"([{"a":{"__proto__":null}}])"), R"(JSON.parse('[{"a":{"__proto__":null}}]'))"},
             {nlohmann::json::parse(R"(["__proto__"])"), R"(["__proto__"])"},
             {nlohmann::json::parse(R"({"a":"\"__proto__\":"})"), R"({"a":"\"__proto__\":"})"},
         }) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(script_for(Succeeded{c.value}), call(1, c.data));
    }
}

TEST(RunCallbackScript, EscapesLineSeparatorsInEitherForm)
{
    std::string separators = "a\u2028b\u2029c";
    EXPECT_EQ(script_for(Succeeded{{{"s", separators}}}), call(1, R"({"s":"a\u2028b\u2029c"})"));

    nlohmann::json large = {{"s", separators + std::string(kLiteralDataLimit, 'x')}};
    std::string script = script_for(Succeeded{large});
    // The backslash is doubled here, so the escape is read by JSON.parse and not by the script's
    // own string.
    EXPECT_THAT(script, HasSubstr(R"(JSON.parse('{"s":"a\\u2028b\\u2029c)"));
    EXPECT_THAT(script, Not(HasSubstr("\u2028")));
    EXPECT_THAT(script, Not(HasSubstr("\u2029")));
}

TEST(RunCallbackScript, FormsBytesAndFailuresTheSameWay)
{
    EXPECT_EQ(script_for(SucceededWithBytes{{0, 1, 255}}), call(1, "[0,1,255]"));
    EXPECT_EQ(script_for(SucceededWithBytes{}), call(1, "[]"));
    // 6,000 single digits with commas and brackets make 12,001 characters of JSON text.
    Bytes many(6'000, 9);
    std::string numbers = nlohmann::json(many).dump();
    EXPECT_EQ(script_for(SucceededWithBytes{many}), call(1, "JSON.parse('" + numbers + "')"));

    EXPECT_EQ(script_for(Failed{"no"}), call(2, R"("no")"));
    EXPECT_EQ(script_for(Failed{object_of_length(kLiteralDataLimit + 1)}),
              call(2, "JSON.parse('" + object_of_length(kLiteralDataLimit + 1).dump() + "')"));
}

TEST(RunCallbackScript, SendsAnUnwritableValueToTheFailureId)
{
    // The string ends in a first byte without its second, so writing it as JSON throws. The
    // exception's message becomes the data, and the success id is not called.
    EXPECT_EQ(script_for(Succeeded{{{"bad", std::string("ok\xc3")}}}),
              call(2, R"("[json.exception.type_error.316] incomplete UTF-8 string; last byte: 0xC3")"));
    EXPECT_EQ(script_for(Failed{std::string("\xff")}),
              call(2, R"("[json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF")"));
}

TEST(RunCallbackScript, MeasuresTheWrappedFormExactly)
{
    EXPECT_EQ(wrapped_length("{}"), std::string_view("JSON.parse('{}')").size());
    // The apostrophe and both backslashes gain one character each: 7 become 10, and with
    // `JSON.parse('` and `')` around them 24.
    EXPECT_EQ(wrapped_length(R"(["'\\"])"), std::string_view(R"(JSON.parse('["\'\\\\"]'))").size());
}

} // namespace
} // namespace norvak::bridge
