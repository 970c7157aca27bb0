/*
 * Drives a Shell on a fake platform from its creation to the end of its loop. Tests raise window
 * notices, page answers, menu choices and elapsed time on the platform, then read the outcome from
 * the recorded lifecycle events, the platform's log and counters, and its quit code. A close goes
 * in stages: the page is asked, a close request is raised, and the window goes once the queue is
 * drained. Quit asks the pages too but raises no close requests. No configured window exists
 * before launch is called.
 */
#include "fake_platform.hpp"
#include "shell/shell.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace norvak::shell {
namespace {

using testing::FakePlatform;

// A shell on the fake platform with the compiled-in configuration, or one a
// fixture derived from it changes first, recording every lifecycle event by
// its index in the variant.
class ShellFixture : public ::testing::Test {
protected:
    ShellFixture() = default;
    // The change is applied to the built configuration before the shell is created from it, which
    // is how a derived fixture adds windows.
    explicit ShellFixture(std::function<void(ApplicationConfig&)> adjust) : adjust_(std::move(adjust)) {}

    // Leaves the shell created but not launched, so that a test can still set up the platform
    // before the first window exists. If an assertion fails here, GoogleTest does not run the
    // test's body.
    void SetUp() override
    {
        auto built = build_application_config({});
        ASSERT_TRUE(built);
        bundle_ = std::make_unique<ConfigBundle>(std::move(*built));
        if (adjust_) adjust_(bundle_->config);
        ShellOptions options;
        options.wire_web_view = [](const WindowDefinition&, const std::string&) -> Result<WiredWebView> {
            WiredWebView wired;
            // One recognisable script; the launch test looks for it in the web view's options to
            // see that the attachments got there.
            wired.attachments.user_scripts = {"script one"};
            return wired;
        };
        options.on_setup_failure = [this](const Error& error) { setup_failures_.push_back(error.message); };
        auto created = Shell::create(platform_, *bundle_, pages_, std::move(options));
        ASSERT_TRUE(created) << created.error().render();
        shell_ = std::move(*created);
        // Added once the shell exists, so events_ starts with what happens after creation.
        shell_->add_observer([this](const ShellLifecycleEvent& event) { events_.push_back(event); });
    }

    template <class T>
    [[nodiscard]] std::vector<T> events_of() const
    {
        std::vector<T> found;
        for (const auto& event : events_)
            if (auto* typed = std::get_if<T>(&event)) found.push_back(*typed);
        return found;
    }

    // Takes the window events out of their WindowChanged wrapper, in the order they came. The
    // creation of windows and web views has event types of its own and does not show up here, so
    // an untouched window leaves this empty.
    [[nodiscard]] std::vector<WindowLifecycleEvent> window_events() const
    {
        std::vector<WindowLifecycleEvent> found;
        for (const auto& changed : events_of<lifecycle_event::WindowChanged>())
            found.push_back(changed.event);
        return found;
    }

    std::function<void(ApplicationConfig&)> adjust_;
    // The order of these members matters: they are destroyed in reverse, so the shell goes before
    // the bundle, the evaluator and the platform it was created with.
    FakePlatform platform_;
    PageEvaluator pages_{platform_};
    std::unique_ptr<ConfigBundle> bundle_;
    std::unique_ptr<Shell> shell_;
    std::vector<ShellLifecycleEvent> events_;
    std::vector<std::string> setup_failures_;
};

TEST_F(ShellFixture, StartsTheLoopInstallsTheMenuAndCreatesTheWindowOnLaunch)
{
    // Creation alone settles how to draw, then makes the loop, then installs the menu. No window
    // appears in the log until the launch.
    EXPECT_EQ(platform_.log, (std::vector<std::string>{"draw on the CPU", "event loop", "menu"}));
    platform_.launch();
    ASSERT_EQ(platform_.live_windows(), 1u);
    const NativeWindowOptions& options = platform_.window_options(0);
    EXPECT_EQ(options.title, "Norvak - werknemersapp");
    EXPECT_EQ(options.width, 480.0);
    EXPECT_EQ(options.height, 900.0);
    EXPECT_EQ(options.min_width, 360.0);
    EXPECT_EQ(options.min_height, 600.0);
    EXPECT_FALSE(options.max_width || options.max_height || options.position);
    // The web view exists and loads before the window is shown.
    EXPECT_EQ(platform_.log.back(), "show focused");
    EXPECT_TRUE(platform_.log.at(platform_.log.size() - 2).starts_with("web view "));
    EXPECT_EQ(platform_.web_view_options(0).attached.user_scripts, std::vector<std::string>{"script one"});
    EXPECT_EQ(events_of<lifecycle_event::LaunchFinished>().size(), 1u);
    EXPECT_EQ(events_of<lifecycle_event::WindowCreated>().size(), 1u);
    EXPECT_EQ(events_of<lifecycle_event::WebViewCreated>().size(), 1u);
}

TEST_F(ShellFixture, ClosingTheLastWindowEndsTheLoopWithStatusZero)
{
    platform_.launch();
    // The fake page raises no objection here, so the close request follows at once; destroying the
    // window is left to the queue, which drain runs.
    platform_.raise(0, window_notice::CloseAsked{});
    ASSERT_EQ(window_events().size(), 1u) << "the window closes only after what the request started";
    EXPECT_EQ(platform_.live_windows(), 1u);
    platform_.drain();
    ASSERT_EQ(window_events().size(), 2u);
    EXPECT_TRUE(std::holds_alternative<window_event::CloseRequest>(window_events()[0]));
    EXPECT_TRUE(std::holds_alternative<window_event::WindowDestroyed>(window_events()[1]));
    EXPECT_EQ(platform_.live_windows(), 0u);
    EXPECT_EQ(events_of<lifecycle_event::LastWindowClosed>().size(), 1u);
    EXPECT_EQ(platform_.quit_code(), 0);
    EXPECT_EQ(shell_->run(), 0);
    EXPECT_EQ(events_of<lifecycle_event::LoopEnding>().size(), 1u);
}

TEST_F(ShellFixture, APreventedCloseKeepsTheWindow)
{
    // The event is const, but its channel is a pointer, and calling prevent on it is how an
    // observer holds the window open.
    shell_->add_observer([](const ShellLifecycleEvent& event) {
        if (auto* changed = std::get_if<lifecycle_event::WindowChanged>(&event))
            if (auto* close = std::get_if<window_event::CloseRequest>(&changed->event)) close->channel->prevent();
    });
    platform_.launch();
    platform_.raise(0, window_notice::CloseAsked{});
    EXPECT_EQ(platform_.live_windows(), 1u);
    EXPECT_FALSE(platform_.quit_code());
}

TEST_F(ShellFixture, APreventedExitKeepsTheLoopRunning)
{
    shell_->add_observer([](const ShellLifecycleEvent& event) {
        if (auto* last = std::get_if<lifecycle_event::LastWindowClosed>(&event)) {
            // The exit comes from the last window going, not from a call that names a code, so
            // there is none to report.
            EXPECT_FALSE(last->exit_code);
            last->channel->prevent();
        }
    });
    platform_.launch();
    platform_.raise(0, window_notice::CloseAsked{});
    platform_.drain();
    // The window is gone all the same: preventing at this stage stops the quit, not the close.
    EXPECT_EQ(platform_.live_windows(), 0u);
    EXPECT_FALSE(platform_.quit_code());
}

TEST_F(ShellFixture, QuitAsksThePageAndEndsWithoutAnyCloseRequest)
{
    platform_.launch();
    // The page is asked once, as for a close, but neither a close request nor LastWindowClosed
    // follows, so an observer has no channel there to prevent the Quit with.
    platform_.choose_quit();
    EXPECT_EQ(platform_.leave_questions(0), 1);
    EXPECT_EQ(platform_.quit_code(), 0);
    EXPECT_EQ(shell_->run(), 0);
    EXPECT_TRUE(window_events().empty());
    EXPECT_TRUE(events_of<lifecycle_event::LastWindowClosed>().empty());
    EXPECT_EQ(events_of<lifecycle_event::LoopEnding>().size(), 1u);
}

// Before its close request a window's page is asked whether it may be left;
// what the engine reports then decides, or the bound does.
struct LeaveCase {
    // Also ends the name of the generated test, so it has to be unique and free of spaces.
    std::string name;
    bool page_can_answer;
    // Raised in this order after the close was asked for, with no time passing in between.
    std::vector<LeaveNotice> answer;
    // Let pass after the last notice. The bound itself is already too late for an answer; one
    // millisecond less is not.
    std::chrono::milliseconds waited;
    int questions;
    bool closes;
};

// GoogleTest finds this function by its name and signature and uses it to print the parameter;
// without it a failing case would show as raw bytes.
void PrintTo(const LeaveCase& c, std::ostream* out)
{
    *out << c.name;
}

class LeaveQuestion : public ShellFixture, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveQuestion, DecidesWhetherTheCloseRequestFollows)
{
    const LeaveCase& c = GetParam();
    // Keeps the fake page silent until raise_leave is called, so that each case decides what is
    // answered and when.
    platform_.page_answers = FakePlatform::PageAnswers::WhenRaised;
    platform_.pages_can_answer = c.page_can_answer;
    platform_.launch();
    platform_.raise(0, window_notice::CloseAsked{});
    for (const LeaveNotice& notice : c.answer)
        platform_.raise_leave(0, notice);
    // Time passes before the queue is drained: a bound that runs out may start a close, and only
    // the queue finishes it.
    platform_.elapse(c.waited);
    platform_.drain();
    EXPECT_EQ(platform_.leave_questions(0), c.questions);
    EXPECT_EQ(platform_.live_windows(), c.closes ? 0u : 1u);
    EXPECT_EQ(events_of<lifecycle_event::LastWindowClosed>().size(), c.closes ? 1u : 0u);
    // A close leaves two events, the request and the destruction. A page that is kept leaves none,
    // not even a request.
    ASSERT_EQ(window_events().size(), c.closes ? 2u : 0u);
    if (c.closes) {
        EXPECT_TRUE(std::holds_alternative<window_event::CloseRequest>(window_events()[0]));
    }
}

using namespace leave_notice;
using std::chrono::milliseconds;
// Answered ends the question and what came before it decides. After Agreed the window closes;
// after DialogShown alone the user chose to stay; with neither, nobody was asked and the page's
// refusal does not hold the window. DialogShown also lifts the time bound, so ten times the bound
// passes without a close. A process that ends closes the window with or without a dialog.
INSTANTIATE_TEST_SUITE_P(
    Answers, LeaveQuestion,
    ::testing::Values(
        LeaveCase{"PageAgrees", true, {Agreed{}, Answered{}}, milliseconds{0}, 1, true},
        LeaveCase{"UserLeavesInTheDialog", true, {DialogShown{}, Agreed{}, Answered{}}, milliseconds{0}, 1, true},
        LeaveCase{"UserStaysInTheDialog", true, {DialogShown{}, Answered{}}, milliseconds{0}, 1, false},
        LeaveCase{"DialogWaitsForTheUserPastTheBound", true, {DialogShown{}}, 10 * kLeaveAnswerBound, 1, false},
        LeaveCase{"PageSaysNoWithoutAskingTheUser", true, {Answered{}}, milliseconds{0}, 1, true},
        LeaveCase{"NoAnswerJustShortOfTheBound", true, {}, kLeaveAnswerBound - milliseconds{1}, 1, false},
        LeaveCase{"NoAnswerWithinTheBound", true, {}, kLeaveAnswerBound, 1, true},
        LeaveCase{"ProcessEndsWhileAsked", true, {ProcessGone{}}, milliseconds{0}, 1, true},
        LeaveCase{"ProcessEndsDuringTheDialog", true, {DialogShown{}, ProcessGone{}}, milliseconds{0}, 1, true},
        LeaveCase{"PageThatCannotAnswerIsNotAsked", false, {}, milliseconds{0}, 0, true}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return info.param.name; });

TEST_F(ShellFixture, AnOpenLeaveQuestionIsNeverAskedTwiceAndLateNoticesChangeNothing)
{
    platform_.page_answers = FakePlatform::PageAnswers::WhenRaised;
    platform_.launch();
    // A page that closes itself is no answer: nothing was asked.
    platform_.raise_leave(0, leave_notice::Agreed{});
    platform_.drain();
    EXPECT_EQ(platform_.live_windows(), 1u);

    // A second close and a Quit both arrive while the dialog is open. Neither asks again; they
    // wait for the answer to the one open question.
    platform_.raise(0, window_notice::CloseAsked{});
    platform_.raise_leave(0, leave_notice::DialogShown{});
    // The engine would take a second question during its dialog for consent.
    platform_.raise(0, window_notice::CloseAsked{});
    platform_.choose_quit();
    EXPECT_EQ(platform_.leave_questions(0), 1);
    // Answered without Agreed means staying, and it settles the close and the Quit together. The
    // Agreed after it and the elapsed bound no longer find an open question.
    platform_.raise_leave(0, leave_notice::Answered{});
    platform_.raise_leave(0, leave_notice::Agreed{});
    platform_.elapse(2 * kLeaveAnswerBound);
    platform_.drain();
    EXPECT_EQ(platform_.live_windows(), 1u);
    EXPECT_FALSE(platform_.quit_code()) << "staying answered the Quit too";
    EXPECT_TRUE(window_events().empty());
}

TEST_F(ShellFixture, TheWindowThatAsksComesForwardWhenTheEngineShowsItsQuestion)
{
    // Counts over the whole log at each call, so the 2 at the end stands for one more since the
    // last check, not for two at once.
    const auto presented = [this] { return std::ranges::count(platform_.log, std::string("present")); };
    platform_.page_answers = FakePlatform::PageAnswers::WhenRaised;
    platform_.launch();
    // A page's own beforeunload dialog, asked by no one, brings nothing forward.
    platform_.raise_leave(0, leave_notice::DialogShown{});
    EXPECT_EQ(presented(), 0);
    platform_.raise(0, window_notice::CloseAsked{});
    EXPECT_EQ(presented(), 0) << "a page that answers at once shows no question";
    platform_.raise_leave(0, leave_notice::DialogShown{});
    EXPECT_EQ(presented(), 1);
    platform_.raise_leave(0, leave_notice::Answered{});
    // The first question ended with the user staying, so the Quit asks anew and its dialog brings
    // the window forward again.
    platform_.choose_quit();
    platform_.raise_leave(0, leave_notice::DialogShown{});
    EXPECT_EQ(presented(), 2);
}

TEST_F(ShellFixture, TheBoundOfAnEarlierQuestionDoesNotEndALaterOne)
{
    // A page listener holds the window open, so it can be asked again.
    shell_->add_observer([](const ShellLifecycleEvent& event) {
        if (auto* changed = std::get_if<lifecycle_event::WindowChanged>(&event))
            if (auto* close = std::get_if<window_event::CloseRequest>(&changed->event)) close->channel->prevent();
    });
    platform_.page_answers = FakePlatform::PageAnswers::WhenRaised;
    platform_.launch();
    platform_.raise(0, window_notice::CloseAsked{});
    // The page agrees and the close request is raised, but the observer prevents it. The question
    // is settled while its time bound has yet to run out.
    platform_.raise_leave(0, leave_notice::Agreed{});
    EXPECT_EQ(window_events().size(), 1u);

    // Counted from the first question, the second is asked after half the bound. At the full bound
    // the first one's time is up and nothing may happen; at one and a half the second's is up and
    // a second close request follows. An odd bound would leave two halves one unit short of it.
    const auto half = kLeaveAnswerBound / 2;
    platform_.elapse(half);
    platform_.raise(0, window_notice::CloseAsked{});
    EXPECT_EQ(platform_.leave_questions(0), 2);
    platform_.elapse(half); // the first question's bound
    EXPECT_EQ(window_events().size(), 1u);
    platform_.elapse(half); // the second's
    EXPECT_EQ(window_events().size(), 2u);
}

TEST_F(ShellFixture, QuitWaitsForEveryPageInTurnAndAnyStayCancelsIt)
{
    platform_.page_answers = FakePlatform::PageAnswers::WhenRaised;
    platform_.launch();
    // A copy of the first definition under a label of its own, since labels must be unique. The
    // fake numbers windows as they are created, so this one is 1.
    WindowDefinition second = bundle_->config.windows.front();
    second.label = "second";
    ASSERT_TRUE(shell_->create_window(second));

    platform_.choose_quit();
    EXPECT_EQ(platform_.leave_questions(0), 1);
    EXPECT_EQ(platform_.leave_questions(1), 0) << "one page at a time";
    // Agreed is enough for the Quit to go on to the next page; it does not wait for Answered.
    platform_.raise_leave(0, leave_notice::Agreed{});
    EXPECT_EQ(platform_.leave_questions(1), 1);
    // The user stays on the second page, and that one refusal drops the whole Quit, whatever the
    // first page said.
    platform_.raise_leave(1, leave_notice::DialogShown{});
    platform_.raise_leave(1, leave_notice::Answered{});
    EXPECT_FALSE(platform_.quit_code());

    // Quit again: the first page is asked anew, and now both let go.
    platform_.choose_quit();
    EXPECT_EQ(platform_.leave_questions(0), 2);
    platform_.raise_leave(0, leave_notice::Agreed{});
    // The second page stays silent this time, and its bound running out counts as letting go.
    platform_.elapse(kLeaveAnswerBound);
    EXPECT_EQ(platform_.quit_code(), 0);
    EXPECT_TRUE(window_events().empty()) << "Quit raises no close request";
    // Quit does not close the windows one by one; the loop is told to end with both still there.
    EXPECT_EQ(platform_.live_windows(), 2u);
}

TEST_F(ShellFixture, QuitDuringACloseQuestionTakesItsAnswerWithoutACloseRequest)
{
    platform_.page_answers = FakePlatform::PageAnswers::WhenRaised;
    platform_.launch();
    platform_.raise(0, window_notice::CloseAsked{});
    platform_.raise_leave(0, leave_notice::DialogShown{});
    // Joins the open question instead of asking again. When the page agrees, the Quit takes
    // precedence over the close that asked first: the loop ends and no close request is raised.
    platform_.choose_quit();
    platform_.raise_leave(0, leave_notice::Agreed{});
    platform_.drain();
    EXPECT_EQ(platform_.leave_questions(0), 1);
    EXPECT_EQ(platform_.quit_code(), 0);
    EXPECT_TRUE(window_events().empty());
}

TEST_F(ShellFixture, QuitWithAPageThatCannotAnswerEndsAtOnce)
{
    platform_.pages_can_answer = false;
    platform_.launch();
    platform_.choose_quit();
    // Neither time nor the queue is moved on before these checks, so the Quit went through without
    // waiting for anything.
    EXPECT_EQ(platform_.leave_questions(0), 0);
    EXPECT_EQ(platform_.quit_code(), 0);
}

TEST_F(ShellFixture, ASecondLaunchOnlyReportsReopen)
{
    platform_.launch();
    platform_.second_launch();
    // The running shell only passes the second launch on to its observers; it opens no window of
    // its own.
    ASSERT_EQ(events_of<lifecycle_event::ReopenRequested>().size(), 1u);
    EXPECT_TRUE(events_of<lifecycle_event::ReopenRequested>()[0].has_visible_windows);
    EXPECT_EQ(platform_.live_windows(), 1u);
}

TEST_F(ShellFixture, WindowLabelsAreCheckedAndUnique)
{
    platform_.launch();
    // The launch has already created a window from this definition, so using it again unchanged
    // repeats the label `main`.
    WindowDefinition definition = bundle_->config.windows.front();
    auto duplicate = shell_->create_window(definition);
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error().message, "a window with label `main` already exists");

    definition.label = "two words";
    auto invalid = shell_->create_window(definition);
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error().message,
              "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.");

    // Holds each of the four permitted marks and a digit, so a narrower rule would fail here.
    definition.label = "other/window:2_x-y";
    EXPECT_TRUE(shell_->create_window(definition));
}

TEST_F(ShellFixture, AWindowIsCreatedOnlyOnTheMainThread)
{
    // Nothing has been launched, so the label `main` is still free and the thread is the only
    // reason left to refuse.
    platform_.main_thread = false;
    auto created = shell_->create_window(bundle_->config.windows.front());
    EXPECT_FALSE(created);
}

TEST_F(ShellFixture, AWebViewFailureAtLaunchIsASetupFailure)
{
    // Set before the launch, as the web view is made during it. The error reaches
    // on_setup_failure, and LaunchFinished is not reported.
    platform_.fail_web_view = true;
    platform_.launch();
    ASSERT_EQ(setup_failures_.size(), 1u);
    EXPECT_TRUE(setup_failures_[0].starts_with("Failed to register URL scheme: "));
    EXPECT_TRUE(events_of<lifecycle_event::LaunchFinished>().empty());
}

TEST_F(ShellFixture, PositionsAndScalesAreNotReportedTwice)
{
    platform_.launch();
    // Ten notices go in and six events come out. Positions are compared in whole pixels, so 100.4
    // and 100 are one place. 1.0 + 1e-17 is exactly 1.0 in a double and so no change of scale. The
    // first Light brings no event either, as it is no change for a new window.
    platform_.raise(0, window_notice::Resized{480, 900});
    platform_.raise(0, window_notice::Moved{100.4, 50});
    platform_.raise(0, window_notice::Moved{100, 50.2}); // same whole pixels
    platform_.raise(0, window_notice::Moved{101, 50});
    platform_.raise(0, window_notice::ScaleFactor{1.0 + 1e-17});
    platform_.raise(0, window_notice::ScaleFactor{2.0});
    platform_.raise(0, window_notice::AppearanceChanged{Appearance::Light});
    platform_.raise(0, window_notice::AppearanceChanged{Appearance::Dark});
    platform_.raise(0, window_notice::AppearanceChanged{Appearance::Dark});
    platform_.raise(0, window_notice::Focus{true});

    const auto events = window_events();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(std::get<window_event::SizeChanged>(events[0]).size, (PhysicalSize{480, 900}));
    EXPECT_EQ(std::get<window_event::PositionChanged>(events[1]).position, (PhysicalPosition{100, 50}));
    EXPECT_EQ(std::get<window_event::PositionChanged>(events[2]).position, (PhysicalPosition{101, 50}));
    const auto& scale = std::get<window_event::ScaleChanged>(events[3]);
    EXPECT_EQ(scale.scale, 2.0);
    // The size comes along with the new scale: 480 by 900 at scale 1 becomes 960 by 1800 at scale
    // 2, with no further Resized notice.
    EXPECT_EQ(scale.size, (PhysicalSize{960, 1800}));
    EXPECT_EQ(std::get<window_event::AppearanceChanged>(events[4]).appearance, Appearance::Dark);
    EXPECT_TRUE(std::get<window_event::FocusChanged>(events[5]).focused);
}

TEST_F(ShellFixture, ScriptsReachOnlyAWebViewTheShellHoldsAndThePageTheyAreFor)
{
    platform_.launch();
    const PageId first = 1;
    pages_.evaluate("main", first, "one()");
    // No window has this label, so the script is dropped without an error.
    pages_.evaluate("gone", first, "two()");
    EXPECT_EQ(platform_.evaluated(0), std::vector<std::string>{"one()"});

    // From a worker the script travels through the main thread's queue, and
    // is dropped if the page has changed by the time it gets there.
    platform_.main_thread = false;
    pages_.evaluate("main", first, "later()");
    pages_.evaluate("main", first, "too late()");
    EXPECT_EQ(platform_.evaluated(0), std::vector<std::string>{"one()"});
    platform_.main_thread = true;
    platform_.drain();
    // The page did not change before the queue was drained, so both scripts arrive and in order,
    // whatever the second one's text says.
    EXPECT_EQ(platform_.evaluated(0), (std::vector<std::string>{"one()", "later()", "too late()"}));

    platform_.main_thread = false;
    pages_.evaluate("main", first, "for the old page()");
    platform_.main_thread = true;
    // The page changes while a script for the old one is still queued. Draining finds that its
    // page id no longer fits and drops it.
    const PageId second = platform_.commit_page(0);
    pages_.evaluate("main", second, "for the new page()");
    platform_.drain();
    EXPECT_EQ(platform_.evaluated(0).back(), "for the new page()");
    // The three from before and the new page's one; a fifth would be the script meant for the old
    // page.
    EXPECT_EQ(platform_.evaluated(0).size(), 4u);

    platform_.raise(0, window_notice::CloseAsked{});
    platform_.drain();
    // The label and the page id were both right a moment ago, but the window is gone, so the count
    // stays at four.
    pages_.evaluate("main", second, "three()");
    platform_.drain();
    EXPECT_EQ(platform_.evaluated(0).size(), 4u);
}

// Three windows configured, the last one not to be created at launch.
class ThreeWindowShell : public ShellFixture {
protected:
    ThreeWindowShell()
        : ShellFixture([](ApplicationConfig& config) {
              // A copy and not a reference, since push_back below may move the elements of the
              // vector.
              WindowDefinition second = config.windows.at(0);
              second.label = "second";
              second.title = "Second";
              WindowDefinition later = second;
              later.label = "later";
              later.title = "Later";
              later.create = false;
              config.windows.push_back(second);
              config.windows.push_back(later);
          })
    {
    }
};

TEST_F(ThreeWindowShell, CreatesOnlyTheWindowsToCreateAndEndsWithTheLastOfThem)
{
    platform_.launch();
    EXPECT_EQ(platform_.live_windows(), 2u);
    // Lists the windows that exist, not those configured, so `later` is absent.
    EXPECT_EQ(shell_->window_labels(), (std::vector<std::string>{"main", "second"}));

    platform_.raise(0, window_notice::CloseAsked{});
    platform_.drain();
    EXPECT_EQ(platform_.live_windows(), 1u);
    EXPECT_TRUE(events_of<lifecycle_event::LastWindowClosed>().empty());
    EXPECT_FALSE(platform_.quit_code()) << "a window is still open";

    // `later` was never created and does not count as open, so the loop ends once this second
    // window has closed.
    platform_.raise(1, window_notice::CloseAsked{});
    platform_.drain();
    EXPECT_EQ(events_of<lifecycle_event::LastWindowClosed>().size(), 1u);
    EXPECT_EQ(platform_.quit_code(), 0);
}

TEST(ShellCreate, RefusesToStartOffTheMainThread)
{
    FakePlatform platform;
    // Has to come before Shell::create, the call under test. The options can stay empty because
    // the refusal comes before a window would need them.
    platform.main_thread = false;
    auto bundle = build_application_config({});
    ASSERT_TRUE(bundle);
    PageEvaluator pages(platform);
    auto shell = Shell::create(platform, *bundle, pages, {});
    ASSERT_FALSE(shell);
    EXPECT_EQ(shell.error().kind, "event loop");
}

} // namespace
} // namespace norvak::shell
