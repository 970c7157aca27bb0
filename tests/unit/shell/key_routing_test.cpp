/*
 * Plays short scripts of key presses, page answers and passing time through PageFirstKeys and
 * compares the log of what became of each press. A press goes to on_press, and only when the step
 * is an offer to the page does offered follow, with a callback for the case that no answer comes.
 * Questions to the page are queued instead of answered, and time moves on the fake platform alone,
 * so a script decides the exact order of answers and expired bounds.
 */
#include "fake_platform.hpp"
#include "shell/key_routing.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace norvak::shell {
namespace {

using namespace std::chrono_literals;
using testing::FakePlatform;

// One thing that happens to a window's routing, in a case's script.
struct Event {
    enum Kind {
        // A press reaches the window; a press for the page is taken by it.
        Press,
        // The same, with the focus outside the page.
        PressElsewhere,
        // The same, while the engine says the page's process has gone.
        PressGone,
        // The page reports that it has answered what it was asked about.
        PageAnswers,
        Elapse,
    };
    Kind kind;
    // Read for the three kinds of press only, as time is for Elapse only; the defaults let a
    // script leave out what its event does not use.
    char key = 0;
    std::chrono::milliseconds time{0};
};

std::string step_name(KeyStep step)
{
    // There is no default case, so a compiler that checks switches over enums can point out a step
    // added later without a name.
    switch (step) {
    case KeyStep::OfferToPage:
        return "offer";
    case KeyStep::FocusFirst:
        return "focus first";
    case KeyStep::ShortcutsFirst:
        return "shortcuts first";
    case KeyStep::HandedBack:
        return "handed back";
    case KeyStep::HandedBackLate:
        return "handed back late";
    case KeyStep::Drop:
        return "drop";
    }
    return "?";
}

// Plays a script and logs each press's step and each unanswered press, as
// "a: offer" and "a: unanswered".
std::vector<std::string> play(const std::vector<Event>& script, int* questions = nullptr)
{
    FakePlatform platform;
    std::vector<std::string> log;
    std::deque<std::function<void()>> asked;
    // Declared after the platform, the log and the queue, so it is destroyed before them: its
    // callbacks refer to the log and the queue.
    PageFirstKeys keys(platform, [&asked](std::function<void()> then) { asked.push_back(std::move(then)); });
    for (const Event& event : script) {
        // Presses differ in their key alone, so a second press of the same key equals the first.
        // That is how a script plays the page handing a press back.
        const KeyPress press{100, static_cast<std::uint32_t>(event.key), 7};
        switch (event.kind) {
        case Event::Press:
        case Event::PressElsewhere:
        case Event::PressGone: {
            const KeyStep step =
                keys.on_press(press, event.kind == Event::PressElsewhere ? KeyFocus::Elsewhere : KeyFocus::Page,
                              event.kind == Event::PressGone ? PageState::Gone : PageState::Answers);
            log.push_back(std::string(1, event.key) + ": " + step_name(step));
            if (step == KeyStep::OfferToPage)
                keys.offered(press, [&log, key = event.key] { log.push_back(std::string(1, key) + ": unanswered"); });
            break;
        }
        case Event::PageAnswers:
            if (!asked.empty()) {
                // The continuation leaves the queue before it runs, because running it can put the
                // next question there.
                auto then = std::move(asked.front());
                asked.pop_front();
                then();
            }
            break;
        case Event::Elapse:
            platform.elapse(event.time);
            break;
        }
    }
    // Counts the questions still open at the end of the script, not all that were asked.
    if (questions) *questions = static_cast<int>(asked.size());
    return log;
}

Event press(char key)
{
    return {Event::Press, key};
}
Event elapse(std::chrono::milliseconds time)
{
    return {Event::Elapse, 0, time};
}
const Event answers{Event::PageAnswers};

TEST(PageFirstKeys, GivesEachPressToThePageOrToTheShortcutsOnce)
{
    struct Case {
        const char* name;
        std::vector<Event> script;
        std::vector<std::string> log;
    };
    // The bound is 500 ms: a return after 499 ms is in time, and one more millisecond makes the
    // press unanswered. With a pressed at 0 and b at 300 ms, a runs out at 500 and b at 800. Where
    // a script ends with two seconds passing, a bound wrongly left running would add an
    // "unanswered" line to the log.
    const std::vector<Case> cases{
        {"a page that takes a press keeps it", {press('a'), answers, elapse(2s)}, {"a: offer"}},
        {"a page that hands a press back in time leaves it to the shortcuts",
         {press('a'), elapse(499ms), press('a'), elapse(2s)},
         {"a: offer", "a: handed back"}},
        {"a press the page has not answered within the bound is the shortcuts', and its late return is ignored",
         {press('q'), elapse(499ms), elapse(1ms), press('q'), elapse(2s)},
         {"q: offer", "q: unanswered", "q: handed back late"}},
        {"a press handed back comes once: again, it is dropped",
         {press('a'), press('a'), press('a')},
         {"a: offer", "a: handed back", "a: drop"}},
        {"after an unanswered press the shortcuts come first until the page answers again",
         {press('a'), elapse(500ms), press('q'), answers, press('b')},
         {"a: offer", "a: unanswered", "q: shortcuts first", "b: offer"}},
        {"a late return is an answer as well",
         {press('a'), elapse(500ms), press('a'), press('b')},
         {"a: offer", "a: unanswered", "a: handed back late", "b: offer"}},
        {"each press has its own bound from its own press",
         {press('a'), elapse(300ms), press('b'), elapse(200ms), elapse(299ms), elapse(1ms)},
         {"a: offer", "b: offer", "a: unanswered", "b: unanswered"}},
        {"a press handed back tells that the ones before it were taken",
         {press('a'), press('b'), press('b'), elapse(2s)},
         {"a: offer", "b: offer", "b: handed back"}},
        {"an answer covers the presses up to the one asked about, not the later ones",
         {press('a'), press('b'), answers, elapse(500ms)},
         {"a: offer", "b: offer", "b: unanswered"}},
        {"a page whose process has gone is not offered a press first",
         {{Event::PressGone, 'q'}, elapse(2s)},
         {"q: shortcuts first"}},
        {"with the focus outside the page nothing is awaited",
         {press('a'), elapse(500ms), {Event::PressElsewhere, 'b'}},
         {"a: offer", "a: unanswered", "b: focus first"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(play(c.script), c.log) << c.name;
}

TEST(PageFirstKeys, AsksThePageAboutTheOldestOpenPressOnly)
{
    // The engine holds later presses back until the page has answered the
    // oldest, so a question about a later one could be answered before the
    // page has even seen it.
    int questions = 0;
    play({press('a'), press('b'), press('c')}, &questions);
    EXPECT_EQ(questions, 1);
    // The answer takes a's question off the queue and brings b's, so one is open again; c has to
    // wait for b.
    play({press('a'), press('b'), press('c'), answers}, &questions);
    EXPECT_EQ(questions, 1) << "b is asked about once a is answered";
    // The second b is a hand-back, which settles a as taken along with b, so no new question
    // follows and only the one about a remains queued.
    play({press('a'), press('b'), press('b')}, &questions);
    EXPECT_EQ(questions, 1) << "a's question stays; nothing is left to ask about";
}

TEST(PageFirstKeys, ABoundThatOutlivesTheRoutingRunsNothing)
{
    FakePlatform platform;
    bool ran = false;
    {
        // This page never answers, so the bound of the press is still pending when the routing is
        // destroyed at the end of the block.
        PageFirstKeys keys(platform, [](std::function<void()>) {});
        const KeyPress press{1, 'q', 24};
        ASSERT_EQ(keys.on_press(press, KeyFocus::Page, PageState::Answers), KeyStep::OfferToPage);
        keys.offered(press, [&ran] { ran = true; });
    }
    // One second is well past the 500 ms bound, so a callback that survived the routing would run
    // here and set the flag, which is declared outside the block to be still readable.
    platform.elapse(1s);
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace norvak::shell
