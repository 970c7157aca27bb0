/*
 * Feeds page messages to the invocation handler and checks the scripts it evaluates in the page in
 * return. send() hands one message over, lets offloaded work and command threads finish, and
 * returns the scripts added since. Expected values are exact script texts: a result goes to
 * callback 11, a refusal to callback 22, and a message that can't be tied to an invocation gets a
 * console.error or nothing. The tests of queues and receipts call handle_message directly and run
 * the waiting work themselves, because the moment it runs is what they check.
 */
#include "bridge_fixture.hpp"

#include "bridge/invocation_limits.hpp"
#include "bridge/page_json.hpp"
#include "config/command_catalogue.hpp"

#include <gmock/gmock.h>

namespace norvak::bridge::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

class MessageChannel : public BridgeFixture {
protected:
    explicit MessageChannel(Grant grant = Grant::ThisSystem) : BridgeFixture(grant) {}

    // The scripts one message made the handler evaluate.
    std::vector<std::string> send(std::optional<std::string> body,
                                  std::optional<std::string> frame_url = std::string(kPortalPage))
    {
        return send(shell::PageMessage{std::move(body), std::move(frame_url)});
    }
    // Both steps after handle_message are needed before the scripts are read: run_offloaded()
    // carries out messages that wait for a worker, and join_workers() waits for commands that
    // answer from another thread. They run in this order because an offloaded message may itself
    // start such a command.
    std::vector<std::string> send(shell::PageMessage message)
    {
        // Scripts of earlier sends stay in the page's list, so the count taken here marks where
        // this message's own scripts begin.
        std::size_t before = page_->scripts().size();
        handler_->handle_message(std::move(message));
        run_offloaded();
        test_set_->join_workers();
        auto scripts = page_->scripts();
        return {scripts.begin() + static_cast<std::ptrdiff_t>(before), scripts.end()};
    }
};

// The data is pasted in as JavaScript source, so a text result must bring its own quotes.
std::string run_callback(int id, std::string_view data)
{
    return "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(id) + ", " + std::string(data) + ")";
}

// The name greet has no plugin: prefix and is reported as not found, whereas the prefixed window
// and event commands are refused by permission. The channel fetch passes that check and fails on
// its missing id or on the empty queue instead.
TEST_F(MessageChannel, AnswersRefusalsThroughRunCallback)
{
    struct Case {
        std::string_view name;
        std::string text;
        std::optional<std::string> frame_url;
        std::string script;
    };
    const std::string fetch(kChannelFetchCommand);
    for (const Case& c : std::initializer_list<Case>{
             {"not permitted", message("plugin:window|start_dragging"), std::string(kPortalPage),
              run_callback(22, R"("Command plugin:window|start_dragging not allowed by ACL")")},
             {"from the local origin", message("plugin:event|listen"), "shell://localhost/index.html",
              run_callback(22, R"("Command plugin:event|listen not allowed by ACL")")},
             {"not a set command", message("greet"), std::string(kPortalPage),
              run_callback(22, R"("Command greet not found")")},
             {"fetch without an id", message(fetch), std::string(kPortalPage),
              run_callback(22, R"("missing channel id header")")},
             {"fetch of nothing queued", message(fetch, "{}", R"(,"options":{"headers":{"Shell-Channel-Id":"5"}})"),
              std::string(kPortalPage), run_callback(22, R"("data not found")")},
             {"null options count as none", message(fetch, "null", R"(,"options":null)"), std::string(kPortalPage),
              run_callback(22, R"("missing channel id header")")},
         }) {
        SCOPED_TRACE(c.name);
        // A list of exactly one script also proves that nothing else ran, such as a second
        // callback for the same invocation.
        EXPECT_THAT(send(c.text, c.frame_url), ElementsAre(c.script));
    }
}

TEST_F(MessageChannel, DeliversQueuedChannelDataAsNumbers)
{
    // The id is the number 5 here and the text "5" in the message's header. The bytes include both
    // ends of their range, so a signed conversion would show 255 as -1.
    channel_data_->put(5, {0, 7, 255});
    auto text = message(std::string(kChannelFetchCommand), "{}",
                        R"(,"options":{"headers":{"Shell-Channel-Id":"5"},"customProtocolIpcBlocked":true})");
    EXPECT_THAT(send(text), ElementsAre(run_callback(11, "[0,7,255]")));
}

TEST_F(MessageChannel, IgnoresWhatIsNotAUsableMessage)
{
    EXPECT_THAT(send(std::nullopt), IsEmpty());
    // The byte FF can't occur in UTF-8, and the frame URL in the next check ends after C3, the
    // first byte of a two-byte character. Neither gets a script, not even a console error.
    EXPECT_THAT(send("{\"cmd\":\"\xff\"}"), IsEmpty());
    EXPECT_THAT(send(message("greet"), std::string("https://portaal.norvak.nl/\xc3")), IsEmpty());

    // The empty optional is passed explicitly, because leaving the argument out would put the
    // portal page in its place.
    for (std::optional<std::string> frame_url : {std::optional<std::string>(), std::optional<std::string>("no url")}) {
        ::testing::internal::CaptureStderr();
        EXPECT_THAT(send(message("greet"), frame_url), IsEmpty());
        std::string diagnostics = ::testing::internal::GetCapturedStderr();
        // One newline stands for one diagnostic, so this fails for a silent drop as well as for
        // one reported twice.
        EXPECT_EQ(std::ranges::count(diagnostics, '\n'), 1) << diagnostics;
    }
}

// A message that holds the key and its ids fails its own invocation, in the
// document it came from, whatever else is wrong with it, so that the page's
// promise settles; ids, key and mark before a fault of the text are enough.
// Without them its fault can only go to the page's console.
TEST_F(MessageChannel, FailsAnUnreadableMessageWhereItCanAndPrintsItOtherwise)
{
    const std::string key(key_.text());
    // Stops before the payload and the closing brace, so a case can close it for a missing payload
    // or append a faulty one. The ids and the key stand before whatever is appended, which lets
    // the handler find them even when the parser gives up later.
    const std::string head = R"({"cmd":"greet","callback":11,"error":22,"__SHELL_INVOKE_KEY__":")" + key + "\"";
    const std::string marked = head + R"(,"__SHELL_PAGE__":"1-2")";
    // In the cases that expect console.error, the ids or the key are absent or unusable, so there
    // is no invocation to fail. The cases built from head or message() have both and expect
    // callback 22.
    struct Case {
        std::string_view name;
        std::string text;
        std::string script;
    };
    for (
        const Case& c : std::initializer_list<Case>{
            {"not JSON", "{",
             R"(console.error("[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while parsing object key - unexpected end of input; expected string literal"))"},
            {"not an object", "[]", R"(console.error("invalid invocation message: expected an object"))"},
            {"no key", R"({"cmd":"greet","callback":1,"error":2,"payload":{}})",
             "console.error(\"invalid invocation message: missing field `__SHELL_INVOKE_KEY__`\")"},
            {"id above 32 bits",
             R"({"cmd":"greet","callback":4294967296,"error":2,"payload":{},"__SHELL_INVOKE_KEY__":"k"})",
             "console.error(\"invalid invocation message: `callback` must be an unsigned 32-bit number\")"},
            {"negative id", R"({"cmd":"greet","callback":1,"error":-2,"payload":{},"__SHELL_INVOKE_KEY__":"k"})",
             "console.error(\"invalid invocation message: `error` must be an unsigned 32-bit number\")"},
            {"fractional id", R"({"cmd":"greet","callback":1.5,"error":2,"payload":{},"__SHELL_INVOKE_KEY__":"k"})",
             "console.error(\"invalid invocation message: `callback` must be an unsigned 32-bit number\")"},
            {"an id that is an object before a fault",
             R"({"callback":{},"error":2,"__SHELL_INVOKE_KEY__":"k","payload":"\ud800"})",
             "console.error(\"[json.exception.parse_error.101] parse error at line 1, column 70: syntax error while "
             "parsing value - invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: "
             "'\\\"\\\\ud800\\\"'\")"},
            {"too deep", std::string(kMaxJsonDepth + 1, '['),
             R"(console.error("JSON nesting is deeper than 512 levels"))"},
            {"no payload", head + "}", run_callback(22, R"("invalid invocation message: missing field `payload`")")},
            {"header value not text", message("greet", "{}", R"(,"options":{"headers":{"a":1}})"),
             run_callback(22, R"("invalid invocation message: `options.headers` values must be strings")")},
            {"a lone surrogate in the payload", head + R"(,"payload":"\ud800"})",
             run_callback(
                 22,
                 R"("[json.exception.parse_error.101] parse error at line 1, column )" +
                     std::to_string(head.size() + 19) +
                     R"(: syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: '\"\\ud800\"'")")},
            {"a payload too deep", head + R"(,"payload":)" + std::string(kMaxJsonDepth + 1, '[') + "}",
             run_callback(22, R"("JSON nesting is deeper than 512 levels")")},
        }) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(send(c.text), ElementsAre(c.script));
    }
    // With a mark, the callback is wrapped in a comparison with the page's own mark, so a document
    // loaded in the meantime doesn't run a callback meant for its predecessor.
    EXPECT_THAT(send(marked + "}"),
                ElementsAre("if (window.__SHELL_INTERNALS__.__SHELL_PAGE__ === \"1-2\") " +
                            run_callback(22, R"("invalid invocation message: missing field `payload`")")));

    // Without the run's key nothing is answered.
    std::string stale = head + "}";
    // The replacement has the key's length, so the message differs from an answered one in the
    // key's value alone.
    stale.replace(stale.find(key), key.size(), std::string(key.size(), 'x'));
    ::testing::internal::CaptureStderr();
    EXPECT_THAT(send(stale), IsEmpty());
    EXPECT_EQ(std::ranges::count(::testing::internal::GetCapturedStderr(), '\n'), 1);
}

// What the relay never lets through is dropped with a diagnostic: a text
// longer than the shell reads, or one beyond the relay's window. Large
// messages wait for a worker within that window; once they have run, the
// whole window is free again, a dropped one's bytes included.
TEST_F(MessageChannel, RefusesTooLargeTextsAndTooManyBytesInFlight)
{
    ::testing::internal::CaptureStderr();
    // One byte past the limit is the smallest text that must be dropped. It is blank, so a handler
    // that went on to parse it would evaluate a console error instead of nothing.
    EXPECT_THAT(send(std::string(kMaxChannelMessageBytes + 1, ' ')), IsEmpty());
    EXPECT_EQ(std::ranges::count(::testing::internal::GetCapturedStderr(), '\n'), 1);

    const std::string large = message("plugin:window|close", "\"" + std::string(300 * 1024, 'x') + "\"");
    // Integer division gives the number of whole messages that fit the window, so one more must
    // overflow it.
    const std::size_t fitting = kChannelWindowBytes / large.size();
    ASSERT_GT(fitting, 1u);
    // Both rounds use the same handler. Bytes not given back after the first, by the messages that
    // ran or by the dropped one, would leave less room, and fewer messages than fitting would be
    // queued in the second.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::size_t before = page_->scripts().size();
        for (std::size_t i = 0; i < fitting; ++i)
            handler_->handle_message({large, std::string(kPortalPage)});
        ::testing::internal::CaptureStderr();
        handler_->handle_message({large, std::string(kPortalPage)});
        EXPECT_EQ(std::ranges::count(::testing::internal::GetCapturedStderr(), '\n'), 1);
        // The return value is the number of pieces of work that ran; the dropped message must not
        // be among them.
        EXPECT_EQ(run_offloaded(), fitting);
        EXPECT_EQ(page_->scripts().size(), before + fitting);
        EXPECT_EQ(page_->scripts().back(), run_callback(22, R"("Command plugin:window|close not allowed by ACL")"));
    }
}

// The relay hands over more only as the shell is done with what it has: a
// message's receipt goes once its work has run, at once for a small one.
// Scheme bodies waiting for a worker take none of the channel's room.
TEST_F(MessageChannel, HoldsEachReceiptUntilItsWorkIsDone)
{
    // The two quotes count towards the size, so the body is exactly kMaxBodyBytes long and still
    // accepted.
    const std::string quoted = "\"" + std::string(kMaxBodyBytes - 2, 'x') + "\"";
    // These bodies fill the page's bound for scheme requests and stay queued while the messages
    // below are handled.
    for (std::size_t i = 0; i < kMaxPageBytesInFlight / kMaxBodyBytes; ++i)
        post_later(
            {"POST", "ipc://localhost/plugin%3Awindow%7Cclose", valid_headers(), Bytes(quoted.begin(), quoted.end())});

    const std::string refused = run_callback(22, R"("Command plugin:window|close not allowed by ACL")");
    for (const std::string& text :
         {message("plugin:window|close"), message("plugin:window|close", "\"" + std::string(300 * 1024, 'x') + "\"")}) {
        const bool small = text.size() <= InvocationHandler::kInlineBytes;
        SCOPED_TRACE(small ? "small" : "large");
        bool done = false;
        // A shared_ptr built from nullptr with a deleter still calls that deleter when its last
        // copy goes, so done turns true at the moment the handler lets the receipt go.
        handler_->handle_message({text, std::string(kPortalPage), 1,
                                  std::shared_ptr<const void>(nullptr, [&done](const void*) { done = true; })});
        EXPECT_EQ(done, small);
        // The small pass runs nothing offloaded, so the bodies are still queued when the large
        // message joins them.
        if (!small) EXPECT_EQ(run_offloaded(), 3u) << "the two bodies and the message";
        EXPECT_TRUE(done);
        EXPECT_EQ(page_->scripts().back(), refused);
    }
}

TEST_F(MessageChannel, AnswersOnlyThePageTheMessageCameFrom)
{
    // The third member is the number of the page a message came from. The first message is
    // answered by a callback and the second by a console error, so both paths have to pass the
    // number on.
    handler_->handle_message({message("plugin:window|close"), std::string(kPortalPage), 7});
    handler_->handle_message({"[", std::string(kPortalPage), 8});
    EXPECT_THAT(page_->pages(), ElementsAre(7, 8));
}

TEST_F(MessageChannel, KeepsPageTextInConsoleErrorsAscii)
{
    // The parser quotes what it read last, here half of a two-byte character
    // and a line separator; neither may reach the script text raw.
    for (std::string text : {"[tru\xc3\xa9]", "[\"\xe2\x80\xa8\x01\"]"}) {
        // The first text makes the parser stop inside the two-byte character after tru. In the
        // second, the raw control character 01 breaks the string just after the separator U+2028,
        // so the parser's message quotes the separator too.
        auto scripts = send(text);
        ASSERT_EQ(scripts.size(), 1u);
        EXPECT_THAT(scripts[0], StartsWith("console.error(\"[json.exception.parse_error.101]"));
        EXPECT_TRUE(std::ranges::all_of(scripts[0], [](unsigned char c) { return c >= 0x20 && c < 0x7f; }))
            << scripts[0];
    }
}

TEST_F(MessageChannel, DropsAWrongKeySilently)
{
    std::string text = message("plugin:window|start_dragging");
    std::string stale_key = "0123456789abcdefghij";
    // The first test shows this same command being answered with the right key, so the key alone
    // accounts for the silence towards the page.
    text.replace(text.find(key_.text()), key_.text().size(), stale_key);

    ::testing::internal::CaptureStderr();
    EXPECT_THAT(send(text), IsEmpty());
    std::string diagnostics = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::ranges::count(diagnostics, '\n'), 1);
    // Neither the key that was sent nor the one expected may reach the log.
    EXPECT_THAT(diagnostics, Not(HasSubstr(stale_key)));
    EXPECT_THAT(diagnostics, Not(HasSubstr(std::string(key_.text()))));
}

// The grant is passed on at construction, so tests that need the test commands permitted take a
// fixture of their own.
class PermittedMessageChannel : public MessageChannel {
protected:
    PermittedMessageChannel() : MessageChannel(Grant::Test) {}
};

TEST_F(PermittedMessageChannel, DeliversResultsOfPermittedCommands)
{
    std::string large_object = R"({"text":")" + std::string(20'000, 'x') + R"("})";
    std::string large_string = "\"" + std::string(20'000, 'x') + "\"";
    // frame_url comes last and has a default, so a case names it just when the origin is what it
    // checks.
    struct Case {
        std::string_view name;
        std::string text;
        std::string script;
        std::string frame_url = std::string(kPortalPage);
    };
    // A large object is passed as text to JSON.parse, which engines read faster than a long object
    // literal, while a string stays a literal at any size tried here. The small object with a
    // __proto__ key also goes through JSON.parse, because in a literal that key would set the
    // prototype instead of becoming a property. A value that can't be written as JSON fails after
    // its command has run, so the error goes to 22 although the command was permitted.
    for (const Case& c : std::initializer_list<Case>{
             {"small result as a literal", message("plugin:test|echo", R"({"a":1})"), run_callback(11, R"({"a":1})")},
             {"large object through JSON.parse", message("plugin:test|later", large_object),
              run_callback(11, "JSON.parse('" + large_object + "')")},
             {"large string as a literal", message("plugin:test|echo", large_string), run_callback(11, large_string)},
             {"own __proto__ key through JSON.parse", message("plugin:test|echo", R"({"__proto__":{"admin":true}})"),
              run_callback(11, R"(JSON.parse('{"__proto__":{"admin":true}}'))")},
             {"unwritable value goes to the failure id", message("plugin:test|bad_text"),
              run_callback(22, R"("[json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF")")},
             {"origin outside the URL pattern", message("plugin:test|echo"),
              run_callback(22, R"("Command plugin:test|echo not allowed by ACL")"), "https://evil.example/"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(send(c.text, c.frame_url), ElementsAre(c.script));
    }
}

} // namespace
} // namespace norvak::bridge::testing
