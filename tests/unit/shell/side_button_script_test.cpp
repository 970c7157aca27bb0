/*
 * Runs the script generated for a side mouse button in Node, inside a small fake page, and checks
 * the event the page receives and the history move that follows. A test fills in an event, the
 * runner writes the page and the script to files, and the page prints what happened as JSON. The
 * button mask and the click counter, which supply fields of such an event, are tested directly
 * without Node.
 */
#include "node_runner.hpp"
#include "shell/side_button_script.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace norvak::shell {
namespace {

// A page as the script sees it: a window 100,200 from the screen's corner,
// one element under every point unless there is none, and a history that
// records its moves. It prints what the script did as JSON.
constexpr const char* kFakePage = R"js(
const record = { points: [], events: [], moves: [] };
const scenario = JSON.parse(process.argv[2]);
globalThis.window = globalThis;
window.screenX = 100;
window.screenY = 200;
globalThis.MouseEvent = class {
  constructor(type, init) {
    this.type = type;
    this.cancelBubble = false;
    this.defaultPrevented = false;
    Object.assign(this, init);
  }
  preventDefault() { if (this.cancelable) this.defaultPrevented = true; }
};
const element = {
  dispatchEvent(event) {
    record.events.push({ ...event, view: undefined, viewIsWindow: event.view === window });
    if (scenario.cancel) event.preventDefault();
    return !event.defaultPrevented;
  },
};
globalThis.document = {
  elementFromPoint(x, y) { record.points.push([x, y]); return scenario.noElement ? null : element; },
};
globalThis.history = { back() { record.moves.push("back"); }, forward() { record.moves.push("forward"); } };
require(scenario.script);
process.stdout.write(JSON.stringify(record));
)js";

// What the page does in response: cancel has the element prevent the event's default action, and
// no_element leaves nothing under the pointer.
struct Scenario {
    bool cancel = false;
    bool no_element = false;
};

class ScriptRunner : public ::testing::Test {
protected:
    // Checks the script's syntax, then runs it in the fake page.
    nlohmann::json run_in_page(const SideButtonEvent& event, Scenario scenario = {})
    {
        const norvak::testing::ScratchFolder folder;
        const auto page = folder.write("page.js", kFakePage);
        const auto script = folder.write("script.js", side_button_script(event));
        // Node's check mode parses the file without running it, so a syntax error is reported with
        // the script's text and not as a failure of the fake page.
        const auto checked = norvak::testing::run_node({"--check", script.string()});
        EXPECT_EQ(checked.status, 0) << side_button_script(event) << checked.output;
        // Passed as one argument, which the page reads as its scenario before it loads the script
        // from the path given here.
        const nlohmann::json setup = {
            {"cancel", scenario.cancel}, {"noElement", scenario.no_element}, {"script", script.string()}};
        const auto ran = norvak::testing::run_node({page.string(), setup.dump()});
        EXPECT_EQ(ran.status, 0) << ran.output;
        // Exceptions are turned off: output that is not JSON gives a discarded value, and the
        // test's own checks then fail.
        return nlohmann::json::parse(ran.output, nullptr, false);
    }
};

TEST_F(ScriptRunner, PressGivesTheElementUnderThePointerAMousedownWithEveryField)
{
    SideButtonEvent event;
    event.button = SideButton::Back;
    event.action = ButtonAction::Press;
    // Fractions are cut off, so 40.9 becomes 40 and 17.2 becomes 17. The screen position adds the
    // window's corner: 100 + 40 = 140 and 200 + 17 = 217.
    event.x = 40.9;
    event.y = 17.2;
    // Primary is 1 and back is 8, which gives the 9 expected below.
    event.buttons = buttons_mask({.primary = true, .back = true});
    event.click_count = 2;
    event.modifiers = {.control = true, .command = false, .shift = true, .option = false};

    const auto record = run_in_page(event);
    ASSERT_EQ(record["points"], nlohmann::json::parse("[[40, 17]]"));
    ASSERT_EQ(record["events"].size(), 1u);
    const auto& fired = record["events"][0];
    EXPECT_EQ(fired["type"], "mousedown");
    // The DOM numbers the back button 3 and the forward button 4, unlike their bits in the mask.
    EXPECT_EQ(fired["button"], 3);
    EXPECT_EQ(fired["buttons"], 9);
    EXPECT_EQ(fired["detail"], 2);
    for (const char* name : {"x", "clientX", "layerX", "pageX"})
        EXPECT_EQ(fired[name], 40) << name;
    for (const char* name : {"y", "clientY", "layerY", "pageY"})
        EXPECT_EQ(fired[name], 17) << name;
    EXPECT_EQ(fired["screenX"], 140);
    EXPECT_EQ(fired["screenY"], 217);
    // The window refers to itself and cannot be written as JSON, so the page records only whether
    // the view was the window.
    EXPECT_EQ(fired["viewIsWindow"], true);
    for (const char* name : {"bubbles", "cancelable", "composed"})
        EXPECT_EQ(fired[name], true) << name;
    EXPECT_EQ(fired["cancelBubble"], false);
    EXPECT_EQ(fired["ctrlKey"], true);
    EXPECT_EQ(fired["metaKey"], false);
    EXPECT_EQ(fired["shiftKey"], true);
    EXPECT_EQ(fired["altKey"], false);
    EXPECT_TRUE(record["moves"].empty()) << "a press never moves in history";
}

TEST_F(ScriptRunner, ReleaseMovesInHistoryUnlessCancelledOrNothingIsThere)
{
    // The moves are JSON text of the history calls expected, and events is how many events the
    // element should get.
    struct Case {
        const char* name;
        SideButton button;
        Scenario scenario;
        const char* moves;
        std::size_t events;
    };
    // Without an element there is nothing to send the event to, and history stays put as well. A
    // cancelled event is still delivered once, but its refusal stops the move.
    for (const Case& c : std::initializer_list<Case>{
             {"back", SideButton::Back, {}, R"(["back"])", 1},
             {"forward", SideButton::Forward, {}, R"(["forward"])", 1},
             {"cancelled", SideButton::Back, {.cancel = true}, "[]", 1},
             {"no element", SideButton::Forward, {.no_element = true}, "[]", 0},
         }) {
        SideButtonEvent event;
        event.button = c.button;
        event.action = ButtonAction::Release;
        event.modifiers = {.command = true, .option = true};
        const auto record = run_in_page(event, c.scenario);
        EXPECT_EQ(record["moves"], nlohmann::json::parse(c.moves)) << c.name;
        ASSERT_EQ(record["events"].size(), c.events) << c.name;
        // No event was recorded, so there is nothing further to look at.
        if (c.events == 0) continue;
        const auto& fired = record["events"][0];
        EXPECT_EQ(fired["type"], "mouseup") << c.name;
        EXPECT_EQ(fired["button"], c.button == SideButton::Back ? 3 : 4) << c.name;
        EXPECT_EQ(fired["metaKey"], true) << c.name;
        EXPECT_EQ(fired["altKey"], true) << c.name;
    }
}

TEST_F(ScriptRunner, CoordinatesAreClampedAtZeroAndStayNumbers)
{
    SideButtonEvent event;
    event.x = -12.5;
    // Not a number compares false with everything, so a simple test for negative values would let
    // it through into the script.
    event.y = std::numeric_limits<double>::quiet_NaN();
    const auto record = run_in_page(event);
    EXPECT_EQ(record["points"], nlohmann::json::parse("[[0, 0]]"));
    // The clamped 0 plus the window's left edge at 100.
    EXPECT_EQ(record["events"][0]["screenX"], 100);
}

TEST(ButtonsMask, FollowsThePagesBitOrder)
{
    // The secondary button comes before the middle one here, although the DOM's button numbers
    // have them the other way round.
    EXPECT_EQ(buttons_mask({}), 0u);
    EXPECT_EQ(buttons_mask({.primary = true}), 1u);
    EXPECT_EQ(buttons_mask({.secondary = true}), 2u);
    EXPECT_EQ(buttons_mask({.middle = true}), 4u);
    EXPECT_EQ(buttons_mask({.back = true}), 8u);
    EXPECT_EQ(buttons_mask({.forward = true}), 16u);
    // All five bits together: 1 + 2 + 4 + 8 + 16.
    EXPECT_EQ(buttons_mask({true, true, true, true, true}), 31u);
}

TEST(ClickCounter, CountsQuickNearbyPressesOfOneButton)
{
    // A press continues a sequence up to 400 after the previous one and up to 5 away from it.
    ClickCounter clicks(400, 5);
    EXPECT_EQ(clicks.release(SideButton::Back), 1) << "a release without a press is one click";
    EXPECT_EQ(clicks.press(SideButton::Back, 1000, 10, 10), 1);
    EXPECT_EQ(clicks.release(SideButton::Back), 1);
    // It comes 300 later and 4 away on each axis. The straight distance would be about 5.7, so the
    // limit applies to each axis by itself.
    EXPECT_EQ(clicks.press(SideButton::Back, 1300, 14, 6), 2);
    EXPECT_EQ(clicks.release(SideButton::Back), 2);
    // Exactly 400 after the previous press, so the limit is inclusive; measured from the first
    // press it would be 700 and start over.
    EXPECT_EQ(clicks.press(SideButton::Back, 1700, 14, 6), 3) << "each press counts from the one before";
    EXPECT_EQ(clicks.release(SideButton::Forward), 1) << "the other button has no sequence";

    struct Case {
        const char* name;
        SideButton button;
        std::uint32_t time;
        double x, y;
    };
    // Each case breaks one condition just after a first press at time 0: 501 is over 400, and 16
    // is 6 away from 10.
    for (const Case& c : std::initializer_list<Case>{
             {"too late", SideButton::Back, 501, 10, 10},
             {"too far", SideButton::Back, 100, 16, 10},
             {"other button", SideButton::Forward, 100, 10, 10},
         }) {
        // A fresh counter for each case, so the press of one cannot continue the sequence of
        // another.
        ClickCounter counter(400, 5);
        ASSERT_EQ(counter.press(SideButton::Back, 0, 10, 10), 1);
        EXPECT_EQ(counter.press(c.button, c.time, c.x, c.y), 1) << c.name;
    }
}

TEST(ClickCounter, SurvivesTheEventClockWrapping)
{
    ClickCounter clicks(400, 5);
    // Unsigned subtraction carries across the wrap: 0x10 minus 0xFFFFFF00 is 0x110, or 272, which
    // is within 400. Comparing the times directly would put the second press far in the past.
    ASSERT_EQ(clicks.press(SideButton::Forward, 0xFFFFFF00u, 0, 0), 1);
    EXPECT_EQ(clicks.press(SideButton::Forward, 0x00000010u, 0, 0), 2);
}

} // namespace
} // namespace norvak::shell
