/*
 * Checks that a clipboard read is allowed only after the user's own click or Return, and that the
 * other endings tried here deny it. The first test covers the answer object alone, which reports
 * one decision to its callback. The second plays scripted steps into a gate, compares the button
 * change after each, then destroys the gate and compares the answers in the order given. Times are
 * offsets from a fixed start, so nothing waits on a real clock. The last test covers where the
 * button is placed.
 */
#include "shell/clipboard_read.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace norvak::shell {
namespace {

using Clock = ClipboardReadGate::Clock;
using std::chrono::milliseconds;
using Answers = std::vector<std::pair<int, ReadDecision>>;

constexpr auto kAllow = ReadDecision::Allow;
constexpr auto kDeny = ReadDecision::Deny;
constexpr auto kNone = PasteButtonChange::None;
constexpr auto kShow = PasteButtonChange::Show;
constexpr auto kHide = PasteButtonChange::Hide;
constexpr unsigned kReturnCode = 36, kLetterCode = 27, kShiftCode = 50;
// Late enough after any request of a case for the button to count.
constexpr int kArmed = 10'000;

// The steps of a case; `at` is in milliseconds from the start.
struct Request {
    // Requests default to time 0 and presses to kArmed, so a case that gives no times has 10 000
    // ms between them, well past the 500 ms in which a press does not count.
    int id, at = 0;
};
struct Click {
    int at = kArmed;
    InputSource source = InputSource::User;
};
struct Press {
    unsigned code;
    // The event's own stamp, separate from `at`, the moment handed to the gate. An event can come
    // back later with its old stamp, as the hand-back case does with 100.
    std::uint32_t time;
    PasteKey key;
    int at = kArmed;
    InputSource source = InputSource::User;
};
struct Release {
    unsigned code;
    std::uint32_t time;
    InputSource source = InputSource::User;
};
struct Dismiss {};
struct PageChanged {};
using Step = std::variant<Request, Click, Press, Release, Dismiss, PageChanged>;

struct Case {
    std::string name;
    std::vector<std::pair<Step, PasteButtonChange>> steps;
    // Every answer given, up to and including the gate's end.
    Answers answers;
};

TEST(ClipboardReadAnswer, IsGivenOnceAndDeniesWhenDropped)
{
    Answers given;
    auto answer_for = [&given](int id) {
        // The id is copied because the callback runs after answer_for has returned; `given` is
        // held by reference and so is declared ahead of the blocks.
        return ClipboardReadAnswer([&given, id](ReadDecision decision) { given.emplace_back(id, decision); });
    };
    {
        auto dropped = answer_for(1);
    }
    {
        auto answered = answer_for(2);
        // The duty to answer goes with the move: the first give on `moved` reports, and neither
        // the second give, the emptied source nor the two destructors add an entry for 2.
        ClipboardReadAnswer moved = std::move(answered);
        std::move(moved).give(kAllow);
        std::move(moved).give(kDeny);
        std::move(answered).give(kDeny);
    }
    {
        auto replaced = answer_for(3);
        // Assigning over a waiting answer denies 3 at once, before 4 is denied at the end of the
        // block, which fixes their order in the list.
        replaced = answer_for(4);
    }
    EXPECT_EQ(given, (Answers{{1, kDeny}, {2, kAllow}, {3, kDeny}, {4, kDeny}}));
}

TEST(ClipboardReadGate, OnlyTheUsersOwnPressAllowsTheOneReadItWasShownFor)
{
    const Press kReturn{kReturnCode, 500, PasteKey::Return};
    // With the button shown at 1000, presses at 1120 and 1499 are ignored and one at 1500 allows,
    // so the 500 ms limit is inclusive. The Return ignored at 1499 is released first, so that the
    // next is a new press and not a repeat. Synthetic input can neither allow a read nor free a
    // held key, but a synthetic Escape still denies. In the hand-back row the last two presses
    // differ only in their stamp, 100 against 900, and only the newer one allows. With two
    // requests, the denial of 2 comes before the answer to 1.
    const std::vector<Case> cases = {
        {"a click allows", {{Request{1}, kShow}, {Click{}, kHide}}, {{1, kAllow}}},
        {"Return allows", {{Request{1}, kShow}, {kReturn, kHide}}, {{1, kAllow}}},
        {"a second click answers nothing more, and the next request waits anew",
         {{Request{1}, kShow}, {Click{}, kHide}, {Click{}, kNone}, {Request{2}, kShow}},
         {{1, kAllow}, {2, kDeny}}},
        {"Escape denies", {{Request{1}, kShow}, {Press{9, 500, PasteKey::Escape}, kHide}}, {{1, kDeny}}},
        {"another key denies", {{Request{1}, kShow}, {Press{kLetterCode, 500, PasteKey::Other}, kHide}}, {{1, kDeny}}},
        {"a modifier alone does nothing",
         {{Request{1}, kShow}, {Press{kShiftCode, 500, PasteKey::Modifier}, kNone}, {kReturn, kHide}},
         {{1, kAllow}}},
        {"a click elsewhere denies", {{Request{1}, kShow}, {Dismiss{}, kNone}, {Click{}, kNone}}, {{1, kDeny}}},
        {"navigating denies", {{Request{1}, kShow}, {PageChanged{}, kHide}, {kReturn, kNone}}, {{1, kDeny}}},
        {"a click another program sent does nothing",
         {{Request{1}, kShow}, {Click{kArmed, InputSource::Synthetic}, kNone}, {Click{}, kHide}},
         {{1, kAllow}}},
        {"a Return another program sent does nothing, and leaves no key held",
         {{Request{1}, kShow},
          {Press{kReturnCode, 500, PasteKey::Return, kArmed, InputSource::Synthetic}, kNone},
          {kReturn, kHide}},
         {{1, kAllow}}},
        {"a release another program sent does not free a held key",
         {{Press{kReturnCode, 100, PasteKey::Return, 0}, kNone},
          {Request{1}, kShow},
          {Release{kReturnCode, 150, InputSource::Synthetic}, kNone},
          {Press{kReturnCode, 600, PasteKey::Return}, kNone}},
         {{1, kDeny}}},
        {"an Escape another program sent still denies",
         {{Request{1}, kShow}, {Press{9, 500, PasteKey::Escape, kArmed, InputSource::Synthetic}, kHide}},
         {{1, kDeny}}},
        {"a second request while one waits is denied, and the press answers only the first",
         {{Request{1}, kShow}, {Request{2}, kNone}, {Click{}, kHide}, {Click{}, kNone}},
         {{2, kDeny}, {1, kAllow}}},
        {"a press right after the button showed was meant for the page",
         {{Request{1, 1000}, kShow},
          {Click{1000 + 120}, kNone},
          {Press{kReturnCode, 500, PasteKey::Return, 1000 + 499}, kNone},
          {Release{kReturnCode, 510}, kNone},
          {Press{kReturnCode, 900, PasteKey::Return, 1000 + 500}, kHide}},
         {{1, kAllow}}},
        {"a Return held since before the request only repeats until released",
         {{Press{kReturnCode, 100, PasteKey::Return, 0}, kNone},
          {Request{1, 10}, kShow},
          {Press{kReturnCode, 700, PasteKey::Return}, kNone},
          {Press{kReturnCode, 740, PasteKey::Return}, kNone},
          {Release{kReturnCode, 760}, kNone},
          {Press{kReturnCode, 900, PasteKey::Return}, kHide}},
         {{1, kAllow}}},
        {"the engine's hand-back of the press that asked is not a new press",
         {{Press{kReturnCode, 100, PasteKey::Return, 0}, kNone},
          {Release{kReturnCode, 180}, kNone},
          {Request{1, 10}, kShow},
          {Press{kReturnCode, 100, PasteKey::Return}, kNone},
          {Release{kReturnCode, 180}, kNone},
          {Press{kReturnCode, 900, PasteKey::Return}, kHide}},
         {{1, kAllow}}},
        {"keys before any request answer nothing",
         {{Click{}, kNone}, {kReturn, kNone}, {Dismiss{}, kNone}, {PageChanged{}, kNone}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the gate's scope, since the end of the gate still writes to it through
        // the callback of a waiting request.
        Answers given;
        const Clock::time_point start{};
        {
            ClipboardReadGate gate;
            for (const auto& [step, expected] : c.steps) {
                const PasteButtonChange change = std::visit(
                    [&](const auto& s) -> PasteButtonChange {
                        using S = std::decay_t<decltype(s)>;
                        // The steps have different members, so the branch is picked at compile
                        // time; a plain if would not compile for Dismiss, which has no `at`.
                        if constexpr (std::is_same_v<S, Request>) {
                            const int id = s.id;
                            return gate.request(ClipboardReadAnswer([&given, id](ReadDecision decision) {
                                                    given.emplace_back(id, decision);
                                                }),
                                                start + milliseconds(s.at));
                        } else if constexpr (std::is_same_v<S, Click>) {
                            return gate.clicked(s.source, start + milliseconds(s.at));
                        } else if constexpr (std::is_same_v<S, Press>) {
                            return gate.key_pressed({s.code, s.time, s.key, s.source}, start + milliseconds(s.at));
                        } else if constexpr (std::is_same_v<S, Release>) {
                            // The kind is passed as Other even for Return: the cases expect the
                            // code alone to say which key was let go.
                            gate.key_released({s.code, s.time, PasteKey::Other, s.source});
                            return kNone;
                        } else if constexpr (std::is_same_v<S, Dismiss>) {
                            gate.dismissed();
                            return kNone;
                        } else {
                            return gate.page_changed();
                        }
                    },
                    step);
                EXPECT_EQ(change, expected) << "step " << (&step - &c.steps.front().first);
            }
        }
        // A request still waiting when the gate goes is denied with it.
        EXPECT_EQ(given, c.answers);
    }
}

// The view is 480 by 900, so points over it run from 0 to 479 and from 0 to 899. One coordinate
// outside is enough to set the pointer aside: {480, 10} gives the middle, 240 and 450, not a
// clamped 479.
TEST(PasteButtonPoint, FollowsThePointerOverTheViewElseTheMiddle)
{
    struct Case {
        std::optional<ViewPoint> pointer;
        int x, y;
    };
    for (const Case& c : std::initializer_list<Case>{
             {ViewPoint{40, 300}, 40, 300},
             {ViewPoint{0, 0}, 0, 0},
             {ViewPoint{479, 899}, 479, 899},
             {ViewPoint{480, 10}, 240, 450},
             {ViewPoint{-1, 10}, 240, 450},
             {ViewPoint{10, 900}, 240, 450},
             {std::nullopt, 240, 450},
         }) {
        const ViewPoint at = paste_button_point(c.pointer, 480, 900);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
    }
}

} // namespace
} // namespace norvak::shell
