/*
 * Sends requests on the ipc scheme to the handler and checks the status, body and headers that
 * come back. post() gives a finished outcome, whereas post_later() returns a shared one that is
 * filled once run_offloaded() or a command's thread has run. The table cases are rows of
 * SchemeCase, which change one valid request through edited(). Two kinds of answer are kept apart:
 * the transport's own, without a Shell-Response header, and those of a dispatched command, which
 * have status 200 and say ok or error in that header.
 */
#include "bridge_fixture.hpp"

#include "bridge/invocation_limits.hpp"
#include "bridge/page_json.hpp"
#include "bridge/scheme_answers.hpp"

#include <gmock/gmock.h>

namespace norvak::bridge::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string body_text(const HttpResponse& response)
{
    return std::string(response.body.begin(), response.body.end());
}

// Returns a copy and keeps a missing header apart from an empty one, since nullopt stands for the
// missing one alone.
std::optional<std::string> header(const HttpResponse& response, std::string_view name)
{
    auto value = response.headers.find(name);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

// A change to the valid request: a header set to a value, or removed.
struct HeaderEdit {
    std::string name;
    std::optional<std::string> value;
};

// Works in two passes: headers that no edit names are copied, with names compared regardless of
// case, then the edits that have a value are appended. So Shell-Callback with "+7" replaces the
// valid id, Origin with nullopt removes the origin, and a name the request lacks, such as
// Shell-Channel-Id, is added. A changed header moves to the end.
HttpHeaders edited(const HttpHeaders& headers, const std::vector<HeaderEdit>& edits)
{
    HttpHeaders result;
    for (const auto& [name, value] : headers.entries()) {
        auto edit =
            std::ranges::find_if(edits, [&](const HeaderEdit& e) { return equals_ignoring_case(e.name, name); });
        if (edit == edits.end()) result.append(name, value);
    }
    for (const HeaderEdit& edit : edits)
        if (edit.value) result.append(edit.name, *edit.value);
    return result;
}

// refused(), answered() and the rows written out in full fill this by position, so a member that
// is moved or inserted has to be moved or inserted in all of them.
struct SchemeCase {
    std::string_view name;
    std::string method;
    std::string path;
    std::vector<HeaderEdit> edits;
    std::string body;
    std::uint16_t status;
    // For a dispatched answer, "ok" or "error"; absent for the transport's own answers.
    std::optional<std::string> outcome;
    std::string expected_body;
    // Empty when the answer has no content type, as for a preflight.
    std::string content_type;
};

class SchemeTransport : public BridgeFixture {
protected:
    explicit SchemeTransport(Grant grant = Grant::ThisSystem) : BridgeFixture(grant) {}

    void run_cases(const std::vector<SchemeCase>& cases)
    {
        for (const SchemeCase& c : cases) {
            SCOPED_TRACE(c.name);
            Bytes body(c.body.begin(), c.body.end());
            auto outcome = post({c.method, "ipc://localhost" + c.path, edited(valid_headers(), c.edits), body});
            // Neither a lost answer nor a second one passes. A failed ASSERT leaves run_cases(),
            // so the rest of the table isn't run; that is needed here because the response is
            // dereferenced just below.
            ASSERT_EQ(outcome.deliveries, 1);
            ASSERT_TRUE(outcome.response);
            const HttpResponse& response = *outcome.response;
            EXPECT_EQ(response.status, c.status);
            EXPECT_EQ(body_text(response), c.expected_body);
            // Compared as optionals, so an expected nullopt demands that the header is absent.
            EXPECT_EQ(header(response, "Shell-Response"), c.outcome);
            EXPECT_EQ(header(response, "Content-Type").value_or(""), c.content_type);
            EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "*");
            // A script can read a header outside the basic set from a cross-origin answer only if
            // it is listed here. Without it, a page couldn't tell a result from a refusal, as both
            // have status 200.
            EXPECT_EQ(header(response, "Access-Control-Expose-Headers"), "Shell-Response");
        }
    }
};

constexpr std::string_view kText = "text/plain";
constexpr std::string_view kJsonType = "application/json";

// Builds a transport error: the request never became an invocation, so it has status 500, plain
// text and no outcome. The edits are the whole difference from a valid request.
SchemeCase refused(std::string_view name, std::string path, std::vector<HeaderEdit> edits, std::string text)
{
    return {name, "POST",       std::move(path), std::move(edits),  "",
            500,  std::nullopt, std::move(text), std::string(kText)};
}

// Status 200 says that the request was dispatched, even when the command was refused; success or
// failure is in outcome. json_text is compared as written, so a text result includes its quotes.
SchemeCase answered(std::string_view name, std::string path, std::vector<HeaderEdit> edits, std::string body,
                    std::string outcome, std::string json_text)
{
    return {name,
            "POST",
            std::move(path),
            std::move(edits),
            std::move(body),
            200,
            std::move(outcome),
            std::move(json_text),
            std::string(kJsonType)};
}

// %3A is the colon and %7C the bar, so the path decodes to plugin:window|start_dragging.
const std::string kDragging = "/plugin%3Awindow%7Cstart_dragging";
const std::string kDraggingRefusal = R"("Command plugin:window|start_dragging not allowed by ACL")";

// Requests with two errors show which check comes first: the media type before the key, the key
// before the callback id, and the callback id's value before a missing error id. 4294967296 is 2
// to the power 32, one above the largest id. A media type that parses but isn't supported is
// refused under its lower-case name without parameters, so "Text/HTML; charset=utf-8" is reported
// as text/html.
TEST_F(SchemeTransport, AnswersMethodsAndRequestErrorsInTheirOrder)
{
    run_cases({
        {"preflight", "OPTIONS", kDragging, {{"Shell-Invoke-Key", std::nullopt}}, "", 200, std::nullopt, "", ""},
        {"GET", "GET", kDragging, {}, "", 405, std::nullopt, "only POST and OPTIONS are allowed", std::string(kText)},
        {"PUT", "PUT", kDragging, {}, "", 405, std::nullopt, "only POST and OPTIONS are allowed", std::string(kText)},
        refused("not a media type", kDragging, {{"Content-Type", "json"}}, "unknown content type"),
        refused("media type before the key", kDragging, {{"Content-Type", "a/b;="}, {"Shell-Invoke-Key", std::nullopt}},
                "unknown content type"),
        refused("no key", kDragging, {{"Shell-Invoke-Key", std::nullopt}}, "missing Shell-Invoke-Key header"),
        refused("key before callback", kDragging,
                {{"Shell-Invoke-Key", std::nullopt}, {"Shell-Callback", std::nullopt}},
                "missing Shell-Invoke-Key header"),
        refused("key not text", kDragging, {{"Shell-Invoke-Key", "k\x01y"}},
                "Shell invoke key header value must be a string"),
        refused("no origin", kDragging, {{"Origin", std::nullopt}}, "missing Origin header"),
        refused("origin not text", kDragging, {{"Origin", "https://\xc3\xa9.nl"}},
                "Origin header value must be a string"),
        refused("opaque origin", kDragging, {{"Origin", "null"}}, "Origin header is not a valid URL"),
        refused("no callback", kDragging, {{"Shell-Callback", std::nullopt}}, "missing Shell-Callback header"),
        refused("callback not text", kDragging, {{"Shell-Callback", "1\x7f"}},
                "Shell callback header value must be a string"),
        refused("digit then letter, later headers missing", kDragging,
                {{"Shell-Callback", "1a"}, {"Shell-Error", std::nullopt}},
                "Shell callback header value must be a numeric string"),
        refused("one above 32 bits", kDragging, {{"Shell-Callback", "4294967296"}},
                "Shell callback header value must be a numeric string"),
        refused("negative", kDragging, {{"Shell-Callback", "-1"}},
                "Shell callback header value must be a numeric string"),
        refused("two plus signs", kDragging, {{"Shell-Callback", "++1"}},
                "Shell callback header value must be a numeric string"),
        refused("empty", kDragging, {{"Shell-Callback", ""}}, "Shell callback header value must be a numeric string"),
        refused("no error id", kDragging, {{"Shell-Error", std::nullopt}}, "missing Shell-Error header"),
        refused("error id not text", kDragging, {{"Shell-Error", "\xff"}}, "Shell error header value must be a string"),
        refused("error id spaced", kDragging, {{"Shell-Error", " 2"}},
                "Shell error header value must be a numeric string"),
        refused("other content type", kDragging, {{"Content-Type", "Text/HTML; charset=utf-8"}},
                "content type text/html is not implemented"),
    });

    // A browser's preflight names the headers it wants to send but doesn't carry them, so this
    // request has an origin and nothing else. The wildcard permits the Shell headers in the
    // request that follows.
    auto preflight = post({"OPTIONS", "ipc://localhost" + kDragging, {{"Origin", std::string(kPortalOrigin)}}, {}});
    ASSERT_TRUE(preflight.response);
    EXPECT_EQ(header(*preflight.response, "Access-Control-Allow-Headers"), "*");
}

TEST_F(SchemeTransport, RefusesEveryCommandOfThisSystemWithItsText)
{
    // The body "not json" under a type that counts as bytes is never parsed, so its refusal comes
    // from the permission check and not from the parser. A channel id follows the number rules of
    // the callback id: "+9" is read as 9 and finds nothing, while "9x" counts as no id at all. In
    // start%FF%zz, %FF decodes to a byte that isn't UTF-8 and becomes U+FFFD, written EF BF BD,
    // whereas %zz is no escape and stays as it is.
    run_cases({
        answered("not permitted", kDragging, {}, "", "error", kDraggingRefusal),
        answered("print", "/plugin%3Awebview%7Cprint", {}, "{}", "error",
                 R"("Command plugin:webview|print not allowed by ACL")"),
        answered("set nobody registered is refused by permission first", "/plugin%3Anosuchset%7Cx", {}, "", "error",
                 R"("Command plugin:nosuchset|x not allowed by ACL")"),
        answered("a known window command's name without its command", "/plugin%3Awindow", {}, "", "error",
                 R"("Command plugin:window not allowed by ACL")"),
        answered("not a set command, no permission asked", "/hello", {}, "", "error", R"("Command hello not found")"),
        answered("local origin refused the same", kDragging, {{"Origin", "shell://localhost"}}, "", "error",
                 kDraggingRefusal),
        answered("a leading plus is accepted", kDragging, {{"Shell-Callback", "+7"}}, "", "error", kDraggingRefusal),
        answered("content type not visible ASCII counts as bytes", kDragging,
                 {{"Content-Type", "application/json\xff"}}, "not json", "error", kDraggingRefusal),
        answered("absent content type counts as bytes", kDragging, {{"Content-Type", std::nullopt}}, "not json",
                 "error", kDraggingRefusal),
        answered("channel fetch without an id", "/plugin%3A__SHELL_CHANNEL__%7Cfetch", {}, "", "error",
                 R"("missing channel id header")"),
        answered("channel fetch with an id nothing waits under", "/plugin%3A__SHELL_CHANNEL__%7Cfetch",
                 {{"Shell-Channel-Id", "+9"}}, "", "error", R"("data not found")"),
        answered("channel fetch with an id that is not a number", "/plugin%3A__SHELL_CHANNEL__%7Cfetch",
                 {{"Shell-Channel-Id", "9x"}}, "", "error", R"("missing channel id header")"),
        answered("a bar after the fetch command is another command", "/plugin%3A__SHELL_CHANNEL__%7Cfetch%7C", {}, "",
                 "error", R"("Command plugin:__SHELL_CHANNEL__|fetch| not allowed by ACL")"),
        answered("invalid percent sequences are replaced, not refused", "/plugin%3Awindow%7Cstart%FF%zz", {}, "",
                 "error", "\"Command plugin:window|start\xef\xbf\xbd%zz not allowed by ACL\""),
    });
}

// Needs no fixture, because this answer has to be available when there is no handler left to build
// it.
TEST(SchemeAnswers, AnswersForAWebViewThatIsGoneLikeAnyRequestError)
{
    HttpResponse gone = webview_gone_answer();
    EXPECT_EQ(gone.status, 500);
    EXPECT_EQ(body_text(gone), "failed to acquire webview reference");
    EXPECT_EQ(header(gone, "Content-Type"), "text/plain");
    EXPECT_EQ(header(gone, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(header(gone, "Access-Control-Expose-Headers"), "Shell-Response");
    // The absent header marks this as an answer of the transport and not of a command.
    EXPECT_FALSE(header(gone, "Shell-Response"));
}

TEST_F(SchemeTransport, HandsQueuedChannelDataOutOnce)
{
    channel_data_->put(9, {1, 2, 3});
    HttpRequest request{"POST", "ipc://localhost/plugin%3A__SHELL_CHANNEL__%7Cfetch", valid_headers(), {}};
    // The valid headers have no channel id, so appending it gives the request exactly one. The
    // same request is then sent twice: the first takes the bytes out of the queue, and the second
    // finds nothing under the id.
    request.headers.append("Shell-Channel-Id", "9");

    auto first = post(request);
    ASSERT_TRUE(first.response);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The bytes come back raw here, not as the list of numbers the message channel
    // delivers.
    EXPECT_EQ(first.response->body, (Bytes{1, 2, 3}));
    EXPECT_EQ(header(*first.response, "Content-Type"), "application/octet-stream");
    EXPECT_EQ(header(*first.response, "Shell-Response"), "ok");

    auto second = post(request);
    ASSERT_TRUE(second.response);
    EXPECT_EQ(body_text(*second.response), R"("data not found")");
}

TEST_F(SchemeTransport, ReportsTheJsonParserAndTheLimits)
{
    // A lambda that returns a value can't use ASSERT, so a missing response is recorded by EXPECT
    // and an empty one returned in its place. The checks that follow then have something to
    // compare.
    auto post_json = [&](std::string body) {
        auto outcome = post({"POST", "ipc://localhost" + kDragging, valid_headers(), Bytes(body.begin(), body.end())});
        EXPECT_TRUE(outcome.response);
        return outcome.response.value_or(HttpResponse{});
    };

    auto not_json = post_json("{\"a\":");
    EXPECT_EQ(not_json.status, 500);
    EXPECT_THAT(body_text(not_json), ::testing::StartsWith("[json.exception.parse_error.101] parse error at line 1"));

    std::size_t depth = kMaxJsonDepth;
    // Status 200 means that the body was parsed and the command refused afterwards, so a depth
    // exactly at the limit is still accepted. One level more gives 500.
    EXPECT_EQ(post_json(std::string(depth, '[') + std::string(depth, ']')).status, 200);
    auto too_deep = post_json(std::string(depth + 1, '[') + std::string(depth + 1, ']'));
    EXPECT_EQ(too_deep.status, 500);
    EXPECT_EQ(body_text(too_deep), "JSON nesting is deeper than 512 levels");
    // Brackets inside strings are text, not nesting.
    EXPECT_EQ(post_json("[\"" + std::string(depth + 1, '[') + "\"]").status, 200);
    // Millions of levels are refused without building anything.
    EXPECT_EQ(post_json(std::string(std::size_t{4} << 20, '[')).status, 500);

    // A blank body would fail as JSON too, so the text about its size shows that the length is
    // checked before the parser runs.
    auto too_large = post_json(std::string(kMaxBodyBytes + 1, ' '));
    EXPECT_EQ(too_large.status, 500);
    EXPECT_EQ(body_text(too_large), "request body is larger than 16777216 bytes");
}

// The body is read only once the key has been checked: the engine can crash
// handing over a body a page made of a Blob, and only the shell's own
// transport has the key. So a wrong key is dropped whatever its body holds.
TEST_F(SchemeTransport, DropsAWrongKeyUnansweredWithoutReadingItsBodyAndNamesNoKey)
{
    std::string stale_key = "0123456789abcdefghij";
    ::testing::internal::CaptureStderr();
    // A lone bracket doesn't parse, so a handler that went on to read this body would answer with
    // a parser error.
    const Bytes not_json{'['};
    auto outcome = post(
        {"POST", "ipc://localhost" + kDragging, edited(valid_headers(), {{"Shell-Invoke-Key", stale_key}}), not_json});
    std::string diagnostics = ::testing::internal::GetCapturedStderr();

    // One delivery without a response means that the request was ended and not left hanging.
    EXPECT_EQ(outcome.deliveries, 1);
    EXPECT_FALSE(outcome.response) << "a wrong key must fail the request as a network error";
    EXPECT_FALSE(outcome.body_read);
    EXPECT_EQ(std::ranges::count(diagnostics, '\n'), 1);
    EXPECT_THAT(diagnostics, HasSubstr("wrong invocation key"));
    EXPECT_THAT(diagnostics, Not(HasSubstr(stale_key)));
    EXPECT_THAT(diagnostics, Not(HasSubstr(std::string(key_.text()))));

    // An error in the headers is answered, also without the body.
    auto no_origin =
        post({"POST", "ipc://localhost" + kDragging, edited(valid_headers(), {{"Origin", std::nullopt}}), not_json});
    ASSERT_TRUE(no_origin.response);
    EXPECT_EQ(body_text(*no_origin.response), "missing Origin header");
    EXPECT_FALSE(no_origin.body_read);
    // With the key, the body is read and parsed.
    auto with_key = post({"POST", "ipc://localhost" + kDragging, valid_headers(), not_json});
    // The same body with the right key shows that body_read does report a read, which gives the
    // two checks for false above their meaning.
    EXPECT_TRUE(with_key.body_read);
    ASSERT_TRUE(with_key.response);
    EXPECT_THAT(body_text(*with_key.response), HasSubstr("parse error"));
}

// A body that arrives once the web view has gone finds no handler to take
// it; a large one waits for a worker within the page's bound.
TEST_F(SchemeTransport, AnswersABodyThatOutlivesItsWebViewAndBoundsWorkInFlight)
{
    // With its two quotes the body has exactly the largest size accepted, so each one takes as
    // much of the page's bound as a single request can.
    const std::string quoted = "\"" + std::string(kMaxBodyBytes - 2, 'x') + "\"";
    // Uses post_later() so that the body stays queued until run_offloaded() is called; post() is
    // used where a finished outcome is wanted.
    auto large = [&] {
        return post_later(
            {"POST", "ipc://localhost" + kDragging, valid_headers(), Bytes(quoted.begin(), quoted.end())});
    };
    // Bodies waiting for a worker fill the page's bound and the next is
    // refused; once they have run, the whole bound is free again, the
    // refused body's bytes included.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::shared_ptr<SchemeOutcome>> waiting;
        for (std::size_t i = 0; i < kMaxPageBytesInFlight / kMaxBodyBytes; ++i)
            waiting.push_back(large());
        for (const auto& outcome : waiting)
            EXPECT_FALSE(outcome->response);
        // This answer is there before run_offloaded() is called, so the bound is enforced when a
        // body arrives and not by the worker.
        auto over = large();
        ASSERT_TRUE(over->response);
        EXPECT_EQ(body_text(*over->response), too_many_in_flight_text());
        // The refused request must not be among the work that ran, and the accepted ones get the
        // answer a small body would get.
        EXPECT_EQ(run_offloaded(), waiting.size());
        for (const auto& outcome : waiting) {
            ASSERT_TRUE(outcome->response);
            EXPECT_EQ(body_text(*outcome->response), kDraggingRefusal);
        }
    }

    // The platform may finish reading a body after the web view is gone.
    shell::RequestBody::Done later;
    // Shared with the responder, which writes the answer into it after handle_scheme_request() has
    // returned.
    auto outcome = std::make_shared<SchemeOutcome>();
    // The body reader stores its completion function in later instead of calling it, so the
    // request is still waiting for its body when this call returns.
    handler_->handle_scheme_request(
        {{"POST", "ipc://localhost" + kDragging, valid_headers(), {}},
         shell::RequestBody([&later](shell::RequestBody::Done done) { later = std::move(done); }),
         shell::SchemeResponder([outcome](auto response) { outcome->response = std::move(response); }),
         1});
    // The order is the point of the test: the handler is destroyed first, and the body, here an
    // empty one, is delivered afterwards. The completion must notice that the handler has gone and
    // still answer the request.
    handler_.reset();
    later({});
    ASSERT_TRUE(outcome->response);
    EXPECT_EQ(outcome->response->status, 500);
    EXPECT_EQ(body_text(*outcome->response), "failed to acquire webview reference");
}

// This grant covers the test commands and also names that lead nowhere, such as nosuchset, so the
// failures that lie behind the permission check can be reached.
class PermittedSchemeTransport : public SchemeTransport {
protected:
    PermittedSchemeTransport() : SchemeTransport(Grant::Test) {}
};

TEST_F(PermittedSchemeTransport, RoutesPermittedCommands)
{
    // Permission is asked for the full name test|echo|extra, but the set is given echo, the part
    // before the further bar. Once permission is granted, an unknown set and an unknown command
    // get texts of their own instead of the ACL refusal. The host localhost.evil merely begins
    // like the local one, so comparing origins by prefix would wrongly take it for local. The
    // value of bad_text fails while being written as JSON, after the command has run, and is still
    // reported as an error outcome with status 200.
    run_cases({
        answered("empty JSON body arrives as an empty object", "/plugin%3Atest%7Cecho", {}, "", "ok", "{}"),
        answered("JSON body arrives as sent", "/plugin%3Atest%7Cecho", {}, R"({"a":[1,2]})", "ok", R"({"a":[1,2]})"),
        answered("permitted by its full name, routed up to a further bar", "/plugin%3Atest%7Cecho%7Cextra", {}, "[]",
                 "ok", "[]"),
        answered("query and fragment are no part of the command", "/plugin%3Atest%7Cecho?x=1#y", {}, "1", "ok", "1"),
        answered("unregistered set", "/plugin%3Anosuchset%7Cx", {}, "", "error", R"("plugin nosuchset not found")"),
        answered("command the set does not handle", kDragging, {}, "", "error",
                 R"("Command start_dragging not found")"),
        answered("origin outside the entry's URL pattern", "/plugin%3Atest%7Cecho",
                 {{"Origin", "https://evil.example"}}, "", "error", R"("Command plugin:test|echo not allowed by ACL")"),
        answered("a look-alike of the local origin is remote", "/plugin%3Atest%7Cecho",
                 {{"Origin", "shell://localhost.evil"}}, "", "error",
                 R"("Command plugin:test|echo not allowed by ACL")"),
        answered("value that cannot be written as JSON", "/plugin%3Atest%7Cbad_text", {}, "", "error",
                 R"("[json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF")"),
    });

    // The content type makes this body bytes instead of JSON. 0 and 255 have to come back
    // unchanged, under the same type.
    HttpRequest bytes{
        "POST", "ipc://localhost/plugin%3Atest%7Cecho", valid_headers("application/octet-stream"), {0, 255}};
    auto outcome = post(bytes);
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->body, (Bytes{0, 255}));
    EXPECT_EQ(header(*outcome.response, "Content-Type"), "application/octet-stream");
}

TEST_F(PermittedSchemeTransport, AnswersCommandsThatCompleteOnAnotherThread)
{
    std::string body = R"({"late":true})";
    // The outcome is shared because the command's thread fills it after post_later() may have
    // returned.
    auto outcome =
        post_later({"POST", "ipc://localhost/plugin%3Atest%7Clater", valid_headers(), Bytes(body.begin(), body.end())});
    // The threads are joined before the outcome is looked at, so nothing writes to it while the
    // checks read it.
    test_set_->join_workers();
    ASSERT_EQ(outcome->deliveries, 1);
    ASSERT_TRUE(outcome->response);
    EXPECT_EQ(body_text(*outcome->response), body);
}

// A command that lets its answer go still ends its request, refused like
// any other failure.
TEST_F(PermittedSchemeTransport, ACommandThatNeverAnswersIsRefusedForIt)
{
    // The command gives its answer up unused. That has to count as exactly one error outcome,
    // since a request without any would leave the page waiting.
    auto outcome = post({"POST", "ipc://localhost/plugin%3Atest%7Cdrop", valid_headers(), {}});
    ASSERT_EQ(outcome.deliveries, 1);
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(header(*outcome.response, "Shell-Response"), "error");
    EXPECT_EQ(body_text(*outcome.response), R"("the command ended without an answer")");
}

// A request that never reaches a command (its body was never handed over)
// is answered by its responder, with the headers every answer carries.
TEST_F(SchemeTransport, ARequestDroppedBeforeItsCommandIsAnsweredWithTheSchemesHeaders)
{
    auto outcome = std::make_shared<SchemeOutcome>();
    // The body reader lets its completion function go without calling it, so nothing can finish
    // the request any more. The responder answers when its last holder goes, which has happened by
    // the end of this statement, as the checks below run no further work.
    handler_->handle_scheme_request(
        {{"POST", "ipc://localhost" + kDragging, valid_headers(), {}},
         shell::RequestBody([](shell::RequestBody::Done) {}),
         shell::SchemeResponder([outcome](auto response) { outcome->response = std::move(response); }),
         1});
    ASSERT_TRUE(outcome->response);
    EXPECT_EQ(outcome->response->status, 500);
    EXPECT_EQ(body_text(*outcome->response), "request dropped without an answer");
    EXPECT_EQ(header(*outcome->response, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(header(*outcome->response, "Access-Control-Expose-Headers"), "Shell-Response");
}

TEST_F(PermittedSchemeTransport, ARegisteredSetTakesTheNameOfTheOneItReplaces)
{
    // Added to the registry after the fixture has set it up, so the later set has to win for the
    // name event. The request's empty JSON body comes back as {}, the same as from echo in the
    // test set.
    commands_.add(std::make_shared<TestCommandSet>("event"));
    auto outcome = post({"POST", "ipc://localhost/plugin%3Aevent%7Clisten", valid_headers(), {}});
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(header(*outcome.response, "Shell-Response"), "ok");
    EXPECT_EQ(body_text(*outcome.response), "{}");
}

} // namespace
} // namespace norvak::bridge::testing
