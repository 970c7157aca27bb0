/*
 * Drives the event commands and the shell's lifecycle observer against one listener registry and
 * checks which script would run in which web view. Commands enter through the fixture's call or
 * listen, native happenings through notice, and both end in a recorder standing where a real web
 * view would evaluate the script. A test then takes the recorded scripts and reads them as text,
 * as parsed delivery calls, or, in one case, by running them in Node. Taking empties the recorder,
 * so each check sees just what happened since the previous take. The remaining tests check name
 * validation, the JSON form of targets and the matching table without the fixture.
 */
#include "bridge/dispatch.hpp"
#include "bridge/event_commands.hpp"
#include "bridge/event_name.hpp"
#include "bridge/shell_events.hpp"

#include "config/command_catalogue.hpp"
#include "node_runner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace norvak::bridge {
namespace {

using nlohmann::json;
namespace le = shell::lifecycle_event;
namespace we = shell::window_event;
namespace wn = shell::webview_notice;

// These two kinds have no label. The empty string stands for that, and listener_target_json leaves
// the key out when it sees one.
const ListenerTarget kAny{TargetKind::Any, ""};
const ListenerTarget kApp{TargetKind::App, ""};
// The four builders below keep the tables short. They make listener targets, which may also serve
// as emission targets; a window's own events use WindowEventsOf instead and match differently.
ListenerTarget any_label(std::string label)
{
    return {TargetKind::AnyLabel, std::move(label)};
}
ListenerTarget window(std::string label)
{
    return {TargetKind::Window, std::move(label)};
}
ListenerTarget webview(std::string label)
{
    return {TargetKind::Webview, std::move(label)};
}
ListenerTarget webview_window(std::string label)
{
    return {TargetKind::WebviewWindow, std::move(label)};
}

// One call of the page's delivery function, read back from the evaluated script.
struct Delivery {
    // Comes from the recorder, not from the script: the web view the script was to run in.
    std::string label;
    json event_data;
    // The listeners that matched. Empty is a valid delivery, since the page is called even when
    // none of its listeners of that name match.
    std::vector<ListenerId> ids;
};

// Reads "deliver(<eventData>, <ids>)" out of a delivery script; nullopt for
// any other script.
std::optional<Delivery> read_delivery(const std::string& label, const std::string& script)
{
    // Starts inside the guard "if (typeof deliver === 'function') deliver(", so the search lands
    // on the call itself and not on the earlier mention of deliver. From the text after it, such
    // as {"event":"x","payload":"p"}, []); the stream reads the object first.
    constexpr std::string_view kCall = "') deliver(";
    auto at = script.find(kCall);
    if (at == std::string::npos) return std::nullopt;
    std::istringstream in(script.substr(at + kCall.size()));
    Delivery delivery{label, {}, {}};
    json ids;
    // Extracting a json value reads one complete value and leaves the rest in the stream, so the
    // comma can be read as a character between the two. The closing ");" stays unread. Text that
    // is not JSON makes the extraction throw instead of returning nullopt.
    char comma = 0;
    in >> delivery.event_data >> comma >> ids;
    if (!in || comma != ',') return std::nullopt;
    delivery.ids = ids.get<std::vector<ListenerId>>();
    return delivery;
}

// Records what would be evaluated in which web view, from any thread.
class Evaluations {
public:
    // The returned function holds a pointer to this recorder, so the recorder must outlive every
    // object the function is given to.
    EvaluateInWebView function()
    {
        return [this](std::string label, shell::PageId page, std::string script) {
            // Script and page are added under one lock, so both lists keep the same order even
            // when several threads evaluate.
            std::scoped_lock lock(mutex_);
            scripts_.emplace_back(std::move(label), std::move(script));
            pages_.push_back(page);
        };
    }

    // Hands over the scripts and leaves an empty list behind. The page list is not touched;
    // take_pages empties that one separately.
    std::vector<std::pair<std::string, std::string>> take()
    {
        std::scoped_lock lock(mutex_);
        return std::exchange(scripts_, {});
    }

    // Goes through take, so scripts that are not deliveries, such as listener registrations, are
    // dropped as well and cannot be looked at afterwards.
    std::vector<Delivery> take_deliveries()
    {
        std::vector<Delivery> deliveries;
        for (const auto& [label, script] : take())
            if (auto delivery = read_delivery(label, script)) deliveries.push_back(std::move(*delivery));
        return deliveries;
    }

    // The page each script was meant for, in order.
    std::vector<shell::PageId> take_pages()
    {
        std::scoped_lock lock(mutex_);
        return std::exchange(pages_, {});
    }

private:
private:
    // Guards both lists below.
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> scripts_;
    std::vector<shell::PageId> pages_;
};

// The event set and the lifecycle observer over one registry, as the shell
// wires them.
class EventsTest : public ::testing::Test {
protected:
    // Runs one event command directly on the set, without the dispatch, so no permission is
    // checked. The window gets the same label as the web view; the dispatch test covers the case
    // where they differ.
    InvocationResult call(std::string_view command, InvocationBody body, std::string webview_label = "main",
                          shell::PageId page = 1, std::optional<std::string> page_mark = std::nullopt)
    {
        InvocationRequest request;
        request.page = page;
        request.page_mark = std::move(page_mark);
        request.command = "plugin:event|" + std::string(command);
        request.body = std::move(body);
        // Copies the label before the next line moves it away. In the other order the window label
        // would be taken from a moved-from string.
        request.window_label = webview_label;
        request.webview_label = std::move(webview_label);
        std::optional<InvocationResult> result;
        // Captures the local result by reference, which holds only because the set answers before
        // handle returns. The two checks below fail if that stops being so.
        ResultCallback respond([&](InvocationResult answer) { result = std::move(answer); });
        EXPECT_TRUE(set_.handle(command, request, respond)) << command;
        EXPECT_TRUE(result.has_value()) << command << " answered before returning";
        // The checks above do not end the function, so a missing answer is turned into a refusal
        // here instead of reading an empty optional.
        return result ? std::move(*result) : refusal("no answer");
    }

    // Registers a page listener and returns its id; the registration script is
    // left out of the recorded evaluations.
    ListenerId listen(std::string event, const ListenerTarget& target, std::string webview_label = "main",
                      CallbackId handler = 7, shell::PageId page = 1)
    {
        auto result =
            call("listen", json{{"event", event}, {"target", listener_target_json(target)}, {"handler", handler}},
                 std::move(webview_label), page);
        // Drops everything recorded up to now, not just the registration. A test must therefore
        // take its deliveries before it calls listen again. The page list keeps its entry for the
        // registration.
        evaluations_.take();
        auto* succeeded = std::get_if<Succeeded>(&result);
        EXPECT_NE(succeeded, nullptr) << "listen " << event;
        // Returns 0 when the command was refused. Issued ids start at 1 or higher, so 0 cannot be
        // mistaken for one.
        return succeeded ? succeeded->value.get<ListenerId>() : 0;
    }

    // Passes a native happening to the observer in the same call, so its scripts are already
    // recorded when this returns.
    void notice(const shell::ShellLifecycleEvent& event) { events_.on_lifecycle(event); }

    // The order of these members matters: the set and the observer are built from the registry and
    // the recorder, and members are initialised in declaration order and destroyed in reverse.
    EventRegistry registry_;
    Evaluations evaluations_;
    EventCommandSet set_{registry_, evaluations_.function()};
    ShellEvents events_{registry_, evaluations_.function()};
};

// Gives nullopt for a success and also for a failure whose value is not a string, so comparing
// with an expected text fails in both cases.
std::optional<std::string> failure_text(const InvocationResult& result)
{
    if (auto* failed = std::get_if<Failed>(&result); failed && failed->value.is_string())
        return failed->value.get<std::string>();
    return std::nullopt;
}

// --- Argument validation -------------------------------------------------------

TEST(EventName, LettersAndDigitsOfAnyScriptAndFourMarksAreValid)
{
    // "कि" ends in a vowel sign, a mark with the Alphabetic property.
    for (std::string_view name :
         {"", "shell://resize", "a-b_c/d:e", "Zz09", "été", "名前", "Ελλάδα", "٣٤", "x²", "Ⅻ", "कि", "ℌ"})
        EXPECT_TRUE(is_valid_event_name(name)) << name;
    // Besides ASCII marks and white space, this covers an emoji, a no-break space and two strings
    // that are not UTF-8: a byte that can never occur in it, and the first byte of a two-byte
    // sequence with nothing after it.
    for (std::string_view name : {"a b", "a.b", "a!b", "a\tb", "a@b", "a+b", "smile😀", "a\u00a0b", "\xff", "\xc3"})
        EXPECT_FALSE(is_valid_event_name(name)) << name;
}

// The other arguments each command requires are present and well formed, so the name is the only
// thing that can be refused. The four texts differ only in the command they mention.
TEST_F(EventsTest, AnInvalidEventNameIsRefusedWithTheCommandsOwnName)
{
    const std::string reason = "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
    EXPECT_EQ(failure_text(call("listen", json{{"event", "a b"}, {"target", {{"kind", "Any"}}}, {"handler", 1}})),
              "invalid args `event` for command `listen`: " + reason);
    EXPECT_EQ(failure_text(call("unlisten", json{{"event", "a.b"}, {"eventId", 1}})),
              "invalid args `event` for command `unlisten`: " + reason);
    EXPECT_EQ(failure_text(call("emit", json{{"event", "a!"}})), "invalid args `event` for command `emit`: " + reason);
    EXPECT_EQ(failure_text(call("emit_to", json{{"target", {{"kind", "Any"}}}, {"event", "?"}})),
              "invalid args `event` for command `emit_to`: " + reason);
    // The name is checked before anything is registered or emitted, so no script of any kind was
    // recorded.
    EXPECT_TRUE(evaluations_.take().empty());
}

// An empty name is a name like any other here, unlike a missing event key, which the next test
// shows being refused.
TEST_F(EventsTest, TheEmptyEventNameIsAccepted)
{
    auto result = call("listen", json{{"event", ""}, {"target", {{"kind", "Any"}}}, {"handler", 1}});
    EXPECT_TRUE(std::holds_alternative<Succeeded>(result));
}

// Compares whole messages, including those the JSON library words itself, such as type_error.302.
// If the library changes its wording, these texts have to follow.
TEST_F(EventsTest, MalformedArgumentsAreRefusedInTheInvalidArgsFrame)
{
    struct Case {
        std::string_view command;
        json args;
        std::string_view text;
    };
    // A well-formed target, used where a later argument is the one under test.
    const json any = {{"kind", "Any"}};
    // The first three rows add one argument at a time and so pin the order in which listen reads
    // them: event, target, handler. A null event counts as present and fails on its type, while an
    // array body has no named keys and so lacks event. Ids are unsigned 32-bit numbers: 4294967296
    // is one more than the largest, 4294967295, and is refused instead of wrapping to 0.
    const std::vector<Case> cases = {
        {"listen", json::object(),
         "invalid args `event` for command `listen`: command listen missing required key event"},
        {"listen",
         {{"event", "x"}},
         "invalid args `target` for command `listen`: command listen missing required key target"},
        {"listen",
         {{"event", "x"}, {"target", any}},
         "invalid args `handler` for command `listen`: command listen missing required key handler"},
        {"unlisten",
         {{"event", "x"}},
         "invalid args `eventId` for command `unlisten`: command unlisten missing required key eventId"},
        {"emit_to",
         {{"event", "x"}},
         "invalid args `target` for command `emit_to`: command emit_to missing required key target"},
        {"emit", json::array({"x"}),
         "invalid args `event` for command `emit`: command emit missing required key event"},
        {"listen",
         {{"event", 5}, {"target", any}, {"handler", 1}},
         "invalid args `event` for command `listen`: [json.exception.type_error.302] type must be string, but is "
         "number"},
        {"listen",
         {{"event", nullptr}, {"target", any}, {"handler", 1}},
         "invalid args `event` for command `listen`: [json.exception.type_error.302] type must be string, but is null"},
        {"listen",
         {{"event", "x"}, {"target", {{"kind", "Tray"}}}, {"handler", 1}},
         "invalid args `target` for command `listen`: unknown variant `Tray`, expected one of `Any`, `AnyLabel`, "
         "`App`, "
         "`Window`, `Webview`, `WebviewWindow`"},
        {"listen",
         {{"event", "x"}, {"target", {{"kind", "Window"}}}, {"handler", 1}},
         "invalid args `target` for command `listen`: [json.exception.out_of_range.403] key 'label' not found"},
        {"listen",
         {{"event", "x"}, {"target", "Any"}, {"handler", 1}},
         "invalid args `target` for command `listen`: [json.exception.type_error.304] cannot use at() with string"},
        {"listen",
         {{"event", "x"}, {"target", any}, {"handler", "7"}},
         "invalid args `handler` for command `listen`: [json.exception.type_error.302] type must be number, but is "
         "string"},
        {"listen",
         {{"event", "x"}, {"target", any}, {"handler", -1}},
         "invalid args `handler` for command `listen`: invalid value -1, expected an unsigned 32-bit integer"},
        {"listen",
         {{"event", "x"}, {"target", any}, {"handler", 1.5}},
         "invalid args `handler` for command `listen`: invalid value 1.5, expected an unsigned 32-bit integer"},
        {"unlisten",
         {{"event", "x"}, {"eventId", 4294967296}},
         "invalid args `eventId` for command `unlisten`: invalid value 4294967296, expected an unsigned 32-bit "
         "integer"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure_text(call(c.command, c.args)), c.text) << c.args.dump();

    // A binary body has no named arguments either, so it gets the same text as the array body in
    // the table.
    EXPECT_EQ(failure_text(call("emit", Bytes{1, 2})),
              "invalid args `event` for command `emit`: command emit missing required key event");
    EXPECT_TRUE(evaluations_.take().empty()) << "no refused command reaches a page";
}

// Takes the command names from the catalogue, so a command added there but not to the set fails
// this test.
TEST_F(EventsTest, TheSetHandlesEveryCommandTheCatalogueNamesAndNoOther)
{
    auto event_set = std::ranges::find(command_sets(), std::string_view("event"), &CommandSetDefinition::name);
    ASSERT_NE(event_set, command_sets().end());
    EXPECT_EQ(set_.name(), "event");
    for (std::string_view command : event_set->commands) {
        // The request stays at its defaults, so what the answer says is of no interest. What
        // counts is that the command is recognised and answered exactly once.
        InvocationRequest request;
        int answers = 0;
        ResultCallback respond([&](InvocationResult) { ++answers; });
        EXPECT_TRUE(set_.handle(command, request, respond)) << command;
        EXPECT_EQ(answers, 1) << command;
    }
    InvocationRequest request;
    // For an unknown command handle returns false and must not use up the callback, because the
    // caller still needs it to answer the page.
    ResultCallback respond([](InvocationResult) {});
    EXPECT_FALSE(set_.handle("listen_all", request, respond));
    EXPECT_TRUE(respond) << "an unknown command leaves the callback to the dispatch";
}

// --- Listen ------------------------------------------------------------------

TEST_F(EventsTest, ListenEntersTheListenerInTheCallingPageFromJsonOnly)
{
    // Each piece would do harm if pasted into the script as it is: the quote and brackets would
    // end the JSON string and the call around it, "</script>" could end a script element, and
    // U+2028 is a line separator. The é tests the escaping of ordinary non-ASCII text.
    const std::string hostile = "x\"}); alert('é'); //</script>\u2028";
    // The calling web view is "side" while the target carries another label, which shows that the
    // registration runs in the page that asked and not in the one the target names.
    auto result = call(
        "listen", json{{"event", "été"}, {"target", listener_target_json(window(hostile))}, {"handler", 42}}, "side");
    ASSERT_TRUE(std::holds_alternative<Succeeded>(result));
    const ListenerId id = std::get<Succeeded>(result).value.get<ListenerId>();

    auto scripts = evaluations_.take();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].first, "side");
    const std::string& script = scripts[0].second;
    // The cast is needed where char is signed: bytes from 0x80 up would be negative there and pass
    // the comparison.
    EXPECT_TRUE(std::ranges::all_of(script, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << "page text arrives as ASCII-escaped JSON";
    EXPECT_EQ(script.find(hostile), std::string::npos);
    EXPECT_NE(script.find(R"("\u00e9t\u00e9")"), std::string::npos) << script;
    EXPECT_NE(script.find("__internal_unstable_listeners_object_id__"), std::string::npos);
    const std::string entry =
        R"({"handlerId":42,"target":{"kind":"Window","label":)" + json(hostile).dump(-1, ' ', true) + "}}";
    // The listener's id is the property name within the event's object. The search text stops
    // after the value, so whatever attributes follow it are not fixed by this test.
    EXPECT_NE(script.find("Object.defineProperty(registry[event], " + std::to_string(id) + ", { value: " + entry),
              std::string::npos)
        << script;
}

// Over the channel the view may show the next document by the time a
// registration arrives: it is entered only in the document whose mark its
// message carried, as an answer is run.
TEST_F(EventsTest, ListenEntersTheListenerOnlyInTheDocumentThatAsked)
{
    // The last argument is the mark the message carried. The two pages below receive the same
    // script and differ only in their own mark.
    auto result =
        call("listen", json{{"event", "e"}, {"target", listener_target_json(ListenerTarget{})}, {"handler", 7}}, "main",
             1, "12-34");
    ASSERT_TRUE(std::holds_alternative<Succeeded>(result));
    // Kept as text because JavaScript reports property names as strings; an id of 3 is expected
    // back as ["3"].
    const std::string id = std::get<Succeeded>(result).value.dump();
    auto scripts = evaluations_.take();
    ASSERT_EQ(scripts.size(), 1u);
    const norvak::testing::ScratchFolder folder;
    for (const auto& [mark, entered] :
         {std::pair{"12-34", "[\"" + id + "\"]"}, std::pair{"56-78", std::string("none")}}) {
        SCOPED_TRACE(mark);
        // Node has no window, so the global object takes its place. The page's mark has to be
        // defined before the script runs, since the script compares against it. With a different
        // mark the registry object is never created, and the page prints none. Names are read with
        // getOwnPropertyNames because properties made by defineProperty are not enumerable by
        // default, and Object.keys would skip them.
        const std::string page =
            std::string("globalThis.window = globalThis;\n") +
            "Object.defineProperty(window, '__SHELL_INTERNALS__', { value: {} });\n" +
            "Object.defineProperty(__SHELL_INTERNALS__, '__SHELL_PAGE__', { value: '" + mark + "' });\n" +
            scripts[0].second +
            "\nconst registry = window.__internal_unstable_listeners_object_id__;\n"
            "process.stdout.write(registry ? JSON.stringify(Object.getOwnPropertyNames(registry.e)) : 'none');\n";
        auto run = norvak::testing::run_node({folder.write("page.js", page).string()});
        // An uncaught error in the page ends Node with a non-zero status, and the output is shown
        // to explain it.
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, entered);
    }
}

// One counter serves all event names, all web views and native listeners, so an id identifies a
// listener without its name or page. If the first is 1, the others are 2, 3 and 4, even though the
// fourth repeats the first one's event and view.
TEST_F(EventsTest, TheListenerIdCounterIncreasesAcrossWebViewsAndNativeListeners)
{
    const ListenerId first = listen("a", kAny, "one");
    const ListenerId second = listen("b", kAny, "two");
    const ListenerId native = registry_.add_native("c", kAny, [](const ShellEvent&) {});
    const ListenerId third = listen("a", kAny, "one");
    EXPECT_GE(first, 1u);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(native, first + 2);
    EXPECT_EQ(third, first + 3);
}

// Removal goes by event name and id together and does not ask which web view is calling: "one"
// removes the listener of "two". A pair that matches nothing still succeeds and changes nothing.
TEST_F(EventsTest, UnlistenRemovesTheRecordWhicheverPageRegisteredIt)
{
    const ListenerId kept = listen("x", kAny, "one");
    const ListenerId gone = listen("x", kAny, "two");
    EXPECT_TRUE(std::holds_alternative<Succeeded>(call("unlisten", json{{"event", "x"}, {"eventId", gone}}, "one")));
    EXPECT_TRUE(std::holds_alternative<Succeeded>(call("unlisten", json{{"event", "y"}, {"eventId", kept}}, "one")))
        << "an id under another name is left alone";
    // An emit reaches all listeners of the name, so the deliveries show exactly which records are
    // left.
    call("emit", json{{"event", "x"}});
    auto deliveries = evaluations_.take_deliveries();
    ASSERT_EQ(deliveries.size(), 1u) << "web view two holds no listener of x any more";
    EXPECT_EQ(deliveries[0].label, "one");
    EXPECT_EQ(deliveries[0].ids, std::vector<ListenerId>{kept});
}

// Through the dispatch: the set learns the receiving web view, and runs only
// for a permitted command.
TEST_F(EventsTest, TheDispatchHandsTheSetTheWebViewThatReceivedTheInvocation)
{
    auto commands = CommandRegistry::create(std::make_shared<ChannelDataQueue>());
    commands.add(std::make_shared<EventCommandSet>(registry_, evaluations_.function()));
    GrantEntry local;
    local.origin_kind = OriginKind::Local;
    // The pattern is matched against the window's label. The invocation below arrives in web view
    // "side" of window "main", so the grant applies although "side" is not in it.
    local.window_patterns = {"main"};
    PermissionGrant permitted;
    permitted.allow["plugin:event|listen"] = {local};
    const PermissionGrant nothing_allowed;

    auto listen_from_local_page = [&](const PermissionGrant& grant) {
        // Neither label is set in the request. The "side" checked at the end can therefore only
        // have come from the dispatch context.
        InvocationRequest request;
        request.command = "plugin:event|listen";
        request.origin_url = *Url::parse("shell://localhost/index.html");
        request.body = json{{"event", "x"}, {"target", {{"kind", "Any"}}}, {"handler", 3}};
        std::optional<InvocationResult> result;
        dispatch(DispatchContext{grant, commands, "main", "side"}, std::move(request),
                 ResultCallback([&](InvocationResult answer) { result = std::move(answer); }));
        return result;
    };

    auto refused = listen_from_local_page(nothing_allowed);
    ASSERT_TRUE(refused);
    EXPECT_EQ(failure_text(*refused), "Command plugin:event|listen not allowed by ACL");
    // The refusal came from the dispatch and the set never ran, or a registration script would
    // have been recorded.
    EXPECT_TRUE(evaluations_.take().empty());

    auto listened = listen_from_local_page(permitted);
    ASSERT_TRUE(listened);
    EXPECT_TRUE(std::holds_alternative<Succeeded>(*listened));
    auto scripts = evaluations_.take();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].first, "side");
}

// --- Matching ----------------------------------------------------------------

TEST(ListenerTargetJson, ReadsAndWritesEveryKind)
{
    for (const ListenerTarget& target :
         {kAny, kApp, any_label("main"), window("main"), webview("w"), webview_window("main")}) {
        const json form = listener_target_json(target);
        // The label key is written just for targets that have a label, so Any and App come out
        // with their kind alone.
        EXPECT_EQ(form.contains("label"), !target.label.empty()) << form.dump();
        EXPECT_EQ(parse_listener_target(form), target) << form.dump();
    }
    EXPECT_EQ(listener_target_json(window("main")).dump(), R"({"kind":"Window","label":"main"})");
    // A label given with Any is dropped in reading. Otherwise two targets that mean the same would
    // compare unequal.
    EXPECT_EQ(parse_listener_target(json{{"kind", "Any"}, {"label", "ignored"}}), kAny);
}

// Each row is one pairing of an emission and a listener's target. The relation is not symmetric:
// an emission to Any reaches an App listener and vice versa, but an emission to App does not reach
// a Window listener, while one to Any does.
TEST(Matching, FollowsTheTableRowByRow)
{
    struct Row {
        EmissionTarget emission;
        ListenerTarget listener;
        bool reached;
    };
    // Not the same as window("main"). A window's own events reach Window and WebviewWindow
    // listeners but not AnyLabel ones; an emission to window("main") reaches Window and AnyLabel
    // but not WebviewWindow.
    const WindowEventsOf main_window{"main"};
    const std::vector<Row> rows = {
        // A listener for Any is reached by everything.
        {main_window, kAny, true},
        {kApp, kAny, true},
        {window("other"), kAny, true},
        // The window's own events.
        {main_window, window("main"), true},
        {main_window, webview_window("main"), true},
        {main_window, any_label("main"), false},
        {main_window, webview("main"), false},
        {main_window, window("other"), false},
        {main_window, kApp, false},
        // AnyLabel emissions (drag events, emit_to AnyLabel).
        {any_label("main"), any_label("main"), true},
        {any_label("main"), window("main"), true},
        {any_label("main"), webview("main"), true},
        {any_label("main"), webview_window("main"), true},
        {any_label("main"), window("other"), false},
        {any_label("main"), kApp, false},
        // emit_to Window, Webview, WebviewWindow.
        {window("main"), any_label("main"), true},
        {window("main"), window("main"), true},
        {window("main"), webview("main"), false},
        {window("main"), webview_window("main"), false},
        {window("main"), any_label("other"), false},
        {webview("main"), any_label("main"), true},
        {webview("main"), webview("main"), true},
        {webview("main"), window("main"), false},
        {webview("main"), webview_window("main"), false},
        {webview_window("main"), any_label("main"), true},
        {webview_window("main"), webview_window("main"), true},
        {webview_window("main"), window("main"), false},
        {webview_window("main"), webview("main"), false},
        // App and Any.
        {kApp, kApp, true},
        {kApp, window("main"), false},
        {kAny, kApp, true},
        {kAny, window("x"), true},
        {kAny, webview("y"), true},
    };
    // The row number in a failure counts from 0 and skips the comment lines in the table.
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(reaches(rows[i].emission, rows[i].listener), rows[i].reached) << "row " << i;
}

// Resize is sent as one of the window's own events, drag as an emission to AnyLabel, so the same
// listener target misses the first and gets the second.
TEST_F(EventsTest, AnAnyLabelResizeListenerGetsNoResizeEventsButDragEvents)
{
    const ListenerId resize = listen("shell://resize", any_label("main"));
    const ListenerId drag = listen("shell://drag-enter", any_label("main"));
    notice(le::WindowChanged{"main", we::SizeChanged{{800, 600}}});
    notice(le::WebViewChanged{"main", wn::DragEntered{{"/tmp/a"}, 1, 2}});
    auto deliveries = evaluations_.take_deliveries();
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0].event_data["event"], "shell://resize");
    // The web view is called because it holds a listener of this name; matching only decides which
    // ids go into the list.
    EXPECT_TRUE(deliveries[0].ids.empty()) << "the page is called, but with no id for " << resize;
    EXPECT_EQ(deliveries[1].event_data["event"], "shell://drag-enter");
    EXPECT_EQ(deliveries[1].ids, std::vector<ListenerId>{drag});
}

TEST_F(EventsTest, EmitToWindowMainReachesAnyLabelAndWindowButNotWebviewWindow)
{
    const ListenerId by_any_label = listen("ping", any_label("main"));
    const ListenerId by_window = listen("ping", window("main"));
    listen("ping", webview_window("main"));
    // Sits in another web view but targets "main". Matching looks at the target a listener was
    // registered with, not at the page that holds it, so "side" gets a delivery too.
    const ListenerId elsewhere = listen("ping", any_label("main"), "side");
    call("emit_to", json{{"target", {{"kind", "Window"}, {"label", "main"}}}, {"event", "ping"}, {"payload", {1, 2}}});
    auto deliveries = evaluations_.take_deliveries();
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0].label, "main");
    // Ids come in the order of registration. The extra parentheses keep the comma inside the
    // braces from splitting the macro's arguments.
    EXPECT_EQ(deliveries[0].ids, (std::vector<ListenerId>{by_any_label, by_window}));
    EXPECT_EQ(deliveries[0].event_data, (json{{"event", "ping"}, {"payload", {1, 2}}}));
    EXPECT_EQ(deliveries[1].label, "side");
    EXPECT_EQ(deliveries[1].ids, std::vector<ListenerId>{elsewhere});
}

// A plain emit goes out as an emission to Any, so the App listener and the one for a web view
// called "other" are both reached, though both were registered in "main". They share one delivery.
TEST_F(EventsTest, EmitReachesEveryListenerOfTheNameWithNullForAnAbsentPayload)
{
    const ListenerId app = listen("x", kApp);
    const ListenerId other = listen("x", webview("other"));
    listen("y", kAny);
    call("emit", json{{"event", "x"}});
    auto deliveries = evaluations_.take_deliveries();
    ASSERT_EQ(deliveries.size(), 1u) << "a web view without listeners of x is not called";
    EXPECT_EQ(deliveries[0].ids, (std::vector<ListenerId>{app, other}));
    EXPECT_EQ(deliveries[0].event_data, (json{{"event", "x"}, {"payload", nullptr}}));
}

TEST_F(EventsTest, TheDeliveryCallIsMadeEvenWhenNoIdMatched)
{
    // Needed for the web view to be called at all. It does not match the emission to App, so the
    // list of ids stays empty.
    listen("x", webview_window("main"));
    call("emit_to", json{{"target", {{"kind", "App"}}}, {"event", "x"}, {"payload", "p"}});
    auto scripts = evaluations_.take();
    ASSERT_EQ(scripts.size(), 1u);
    // Pins the guard as well as the call: a page that has no delivery function is left alone
    // instead of raising an error.
    EXPECT_NE(
        scripts[0].second.find("if (typeof deliver === 'function') deliver({\"event\":\"x\",\"payload\":\"p\"}, []);"),
        std::string::npos)
        << scripts[0].second;
}

TEST_F(EventsTest, CreatedEventsReachEveryListener)
{
    // Neither target matches the window or web view "main" that is created. Both are reached
    // because creation is announced to all listeners of the name.
    const ListenerId app = listen("shell://window-created", kApp);
    const ListenerId other = listen("shell://webview-created", window("other"));
    notice(le::WindowCreated{"main"});
    notice(le::WebViewCreated{"main"});
    auto deliveries = evaluations_.take_deliveries();
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0].ids, std::vector<ListenerId>{app});
    EXPECT_EQ(deliveries[0].event_data["payload"], (json{{"label", "main"}}));
    EXPECT_EQ(deliveries[1].ids, std::vector<ListenerId>{other});
}

TEST_F(EventsTest, NativeListenersAreReachedByTheSameRule)
{
    // Filled by the callbacks below through a reference. Native listeners receive the payload
    // itself, with no script in between.
    std::vector<std::pair<std::string, json>> heard;
    const ListenerId id = registry_.add_native("shell://resize", window("main"), [&](const ShellEvent& event) {
        heard.emplace_back(std::string(event.name), event.payload);
    });
    // Must stay silent: a resize is a window's own event and does not reach AnyLabel. If it were
    // called, the size check below would see two entries.
    registry_.add_native("shell://resize", any_label("main"),
                         [&](const ShellEvent&) { heard.emplace_back("wrong", nullptr); });
    notice(le::WindowChanged{"main", we::SizeChanged{{3, 4}}});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, "shell://resize");
    EXPECT_EQ(heard[0].second, (json{{"width", 3}, {"height", 4}}));
    EXPECT_TRUE(evaluations_.take().empty()) << "no page holds a listener";

    registry_.remove_native(id);
    notice(le::WindowChanged{"main", we::SizeChanged{{5, 6}}});
    // The second resize came after the removal, so the count stays at one.
    EXPECT_EQ(heard.size(), 1u);
}

// --- Holding a window open ---------------------------------------------------

TEST_F(EventsTest, OnlyAWindowOrWebviewWindowCloseListenerOfThatLabelHoldsTheWindowOpen)
{
    // A row registers one listener, sends a close request for "main" and says whether the window
    // should stay open.
    struct Case {
        std::string_view event;
        ListenerTarget target;
        bool holds;
    };
    const std::vector<Case> cases = {
        {kCloseRequestedEvent, window("main"), true},
        {kCloseRequestedEvent, webview_window("main"), true},
        {kCloseRequestedEvent, kAny, false},
        {kCloseRequestedEvent, any_label("main"), false},
        {kCloseRequestedEvent, webview("main"), false},
        {kCloseRequestedEvent, window("other"), false},
        {"shell://resize", window("main"), false},
    };
    for (const Case& c : cases) {
        // Fresh objects for each row, because a listener left over from an earlier row would go on
        // holding "main" open and hide a wrong result in a later one.
        EventRegistry registry;
        Evaluations evaluations;
        EventCommandSet set(registry, evaluations.function());
        ShellEvents events(registry, evaluations.function());
        InvocationRequest request;
        // The listener lives in another web view than the window it concerns. What holds the
        // window is the target's label, not the place of registration.
        request.webview_label = "side";
        request.body = json{{"event", c.event}, {"target", listener_target_json(c.target)}, {"handler", 1}};
        ResultCallback respond([](InvocationResult) {});
        ASSERT_TRUE(set.handle("listen", request, respond));
        evaluations.take();

        // Carries the answer back to the shell: the observer marks it as prevented before
        // on_lifecycle returns, so it can be read straight afterwards.
        auto channel = std::make_shared<shell::PreventChannel>();
        events.on_lifecycle(le::WindowChanged{"main", we::CloseRequest{channel}});
        EXPECT_EQ(channel->prevented(), c.holds) << c.event << " " << listener_target_json(c.target).dump();
        // The close request is delivered whether or not the window stays open.
        auto scripts = evaluations.take();
        // The resize row has no listener for close requests, so its page is not called. In the
        // other rows the page gets the request even where its listener does not match.
        EXPECT_EQ(scripts.size(), c.event == kCloseRequestedEvent ? 1u : 0u);
    }
}

// Holding is worked out from the listeners present when the request arrives, so removing the last
// one lets the window close.
TEST_F(EventsTest, AnUnlistenedCloseListenerNoLongerHoldsTheWindowOpen)
{
    const ListenerId id = listen(std::string(kCloseRequestedEvent), window("main"));
    call("unlisten", json{{"event", kCloseRequestedEvent}, {"eventId", id}});
    auto channel = std::make_shared<shell::PreventChannel>();
    notice(le::WindowChanged{"main", we::CloseRequest{channel}});
    EXPECT_FALSE(channel->prevented());
}

// --- Payloads ----------------------------------------------------------------

TEST_F(EventsTest, EveryShellEventCarriesItsPayloadForm)
{
    // Payloads are compared as JSON text. Object keys come out in alphabetical order, which is why
    // height stands before width.
    struct Case {
        shell::ShellLifecycleEvent notice;
        std::string_view event;
        std::string_view payload;
    };
    // Focus has no payload and uses two event names instead, while the theme uses one name with
    // the value as payload. Sizes and window positions are integers; drag positions and the scale
    // factor are floating point, so 120 is written as 120.0.
    const std::vector<Case> cases = {
        {le::WindowChanged{"main", we::SizeChanged{{960, 1800}}}, "shell://resize", R"({"height":1800,"width":960})"},
        {le::WindowChanged{"main", we::PositionChanged{{-20, 40}}}, "shell://move", R"({"x":-20,"y":40})"},
        {le::WindowChanged{"main", we::CloseRequest{std::make_shared<shell::PreventChannel>()}},
         "shell://close-requested", "null"},
        {le::WindowChanged{"main", we::WindowDestroyed{}}, "shell://destroyed", "null"},
        {le::WindowChanged{"main", we::FocusChanged{true}}, "shell://focus", "null"},
        {le::WindowChanged{"main", we::FocusChanged{false}}, "shell://blur", "null"},
        {le::WindowChanged{"main", we::ScaleChanged{2.0, {960, 1800}}}, "shell://scale-change",
         R"({"scaleFactor":2.0,"size":{"height":1800,"width":960}})"},
        {le::WindowChanged{"main", we::AppearanceChanged{shell::Appearance::Dark}}, "shell://theme-changed",
         R"("dark")"},
        {le::WindowChanged{"main", we::AppearanceChanged{shell::Appearance::Light}}, "shell://theme-changed",
         R"("light")"},
        {le::WebViewChanged{"main", wn::DragEntered{{"/tmp/a b", "/tmp/ü"}, 120, 7.5}}, "shell://drag-enter",
         R"({"paths":["/tmp/a b","/tmp/ü"],"position":{"x":120.0,"y":7.5}})"},
        {le::WebViewChanged{"main", wn::DragMoved{120, 0}}, "shell://drag-over", R"({"position":{"x":120.0,"y":0.0}})"},
        {le::WebViewChanged{"main", wn::Dropped{{"/tmp/a"}, 3, 4}}, "shell://drag-drop",
         R"({"paths":["/tmp/a"],"position":{"x":3.0,"y":4.0}})"},
        {le::WebViewChanged{"main", wn::DragLeft{}}, "shell://drag-leave", "null"},
        {le::WindowCreated{"main"}, "shell://window-created", R"({"label":"main"})"},
        {le::WebViewCreated{"main"}, "shell://webview-created", R"({"label":"main"})"},
    };
    for (const Case& c : cases) {
        // Listeners pile up from row to row. The second theme row then has two for its name, but
        // they are in the same web view and share one call, so one delivery is still right.
        listen(std::string(c.event), kAny);
        notice(c.notice);
        auto deliveries = evaluations_.take_deliveries();
        ASSERT_EQ(deliveries.size(), 1u) << c.event;
        EXPECT_EQ(deliveries[0].event_data["event"], c.event);
        // Parsing keeps integers and floating-point numbers apart, so the
        // rewritten text shows which one the shell wrote.
        EXPECT_EQ(deliveries[0].event_data["payload"].dump(), c.payload) << c.event;
    }
}

// Looks at the script before any parsing, so the text found here is what the page itself receives.
TEST_F(EventsTest, DragPositionsAreWrittenAsFloatingPointNumbersInTheScript)
{
    listen("shell://drag-over", kAny);
    notice(le::WebViewChanged{"main", wn::DragMoved{120, 64}});
    auto scripts = evaluations_.take();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_NE(scripts[0].second.find(R"("position":{"x":120.0,"y":64.0})"), std::string::npos) << scripts[0].second;
}

// JSON text must be valid UTF-8, and the second path is not. The whole emission is given up, valid
// path included, so no listener sees a shortened list.
TEST_F(EventsTest, APathThatIsNotUtf8FailsTheEmissionAndDeliversNothing)
{
    listen("shell://drag-drop", kAny);
    int native_calls = 0;
    registry_.add_native("shell://drag-drop", kAny, [&](const ShellEvent&) { ++native_calls; });
    notice(le::WebViewChanged{"main", wn::Dropped{{"/tmp/ok", "/tmp/\xff\xfe"}, 1, 1}});
    EXPECT_TRUE(evaluations_.take().empty());
    // Native listeners could have taken the raw bytes, but they are skipped too, so page and
    // native code see the same events.
    EXPECT_EQ(native_calls, 0);

    // The failed emission leaves both listeners registered and the observer usable.
    notice(le::WebViewChanged{"main", wn::Dropped{{"/tmp/ok"}, 1, 1}});
    EXPECT_EQ(evaluations_.take().size(), 1u) << "the next emission is delivered again";
    EXPECT_EQ(native_calls, 1);
}

// A page that listened for close requests and then reloaded has no handler
// left and cannot know the old id; if its record stayed, the window could
// never close again.
TEST_F(EventsTest, APageThatNavigatesTakesItsListenersWithItSoTheWindowClosesAgain)
{
    // The page numbers in this test belong to a web view: "main" goes from page 1 to page 2, while
    // "other" stays on its own page 1.
    const ListenerTarget main_window{TargetKind::Window, "main"};
    notice(le::WebViewChanged{"main", wn::PageLoadStarted{"https://portaal.norvak.nl/app/", 1}});
    listen("shell://close-requested", main_window);
    listen("shell://resize", kAny, "other", 7, 1);
    EXPECT_TRUE(registry_.holds_open("main"));

    notice(le::WebViewChanged{"main", wn::PageLoadStarted{"https://portaal.norvak.nl/app/", 2}});
    // The start of page 2 alone removes the records of page 1; no unlisten was sent.
    EXPECT_FALSE(registry_.holds_open("main"));
    // A listen the old page sent before it went arrives too late to count.
    listen("shell://close-requested", main_window, "main", 7, 1);
    // The late listen is still answered with success and an id, as the helper checks, but it
    // leaves no record that could hold the window.
    EXPECT_FALSE(registry_.holds_open("main"));
    auto channel = std::make_shared<shell::PreventChannel>();
    notice(le::WindowChanged{"main", we::CloseRequest{channel}});
    EXPECT_FALSE(channel->prevented());

    // The new page's listener holds it again, and deliveries go to the page
    // that listened; another web view keeps its own.
    listen("shell://close-requested", main_window, "main", 7, 2);
    EXPECT_TRUE(registry_.holds_open("main"));
    // Clears the pages noted for the registrations above, which the listen helper leaves in the
    // list.
    evaluations_.take_pages();
    notice(le::WindowChanged{"main", we::SizeChanged{{1, 1}}});
    // The 1 is the page of "other", the only web view listening for resize. The listener in "main"
    // is for close requests, so page 2 is not called.
    EXPECT_EQ(evaluations_.take_pages(), (std::vector<shell::PageId>{1}));
    evaluations_.take();
}

// With no listener in any page, a close request goes unprevented and the window may close.
TEST_F(EventsTest, AWindowEventWithoutListenersEvaluatesNothing)
{
    auto channel = std::make_shared<shell::PreventChannel>();
    notice(le::WindowChanged{"main", we::CloseRequest{channel}});
    notice(le::WindowChanged{"main", we::SizeChanged{{1, 1}}});
    notice(le::WebViewChanged{"main", wn::PageLoadFinished{"https://portaal.norvak.nl/app/"}});
    EXPECT_FALSE(channel->prevented());
    EXPECT_TRUE(evaluations_.take().empty());
}

} // namespace
} // namespace norvak::bridge
