#pragma once

#include "shell/platform.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace norvak::shell {

// How long a page has to answer a leave question before it is left anyway.
// A page that asks for the leave-page dialog in time waits for the user
// instead, however long that takes.
inline constexpr std::chrono::milliseconds kLeaveAnswerBound{2000};

// How a leave question ended.
enum class LeaveAnswer {
    // The page let go, or answered without asking the user.
    Agreed,
    // The user chose to stay in the leave-page dialog.
    Stayed,
    // Neither an answer nor the dialog came within kLeaveAnswerBound.
    NoAnswer,
    // The page's web process had ended or hung, or ended while asked.
    PageGone,
};

[[nodiscard]] constexpr bool leaves(LeaveAnswer answer)
{
    return answer != LeaveAnswer::Stayed;
}

// One web view's leave question: asks the page and settles on one answer
// from what the engine reports, or from the bound. Main thread only; the
// view must outlive the check.
class PageLeaveCheck {
public:
    using Settled = std::function<void(LeaveAnswer)>;

    PageLeaveCheck(Platform& platform, NativeWebView& view);

    // Asks the page, and later runs `settled` once with the answer, perhaps
    // before this returns. While a question is open it asks nothing and
    // drops `settled`: the open question's answer goes to its own receiver.
    void ask(Settled settled);
    void on_notice(const LeaveNotice& notice);

private:
    enum class State { Idle, Asked, UserDeciding };

    void settle(LeaveAnswer answer);

    Platform& platform_;
    NativeWebView& view_;
    State state_ = State::Idle;
    Settled settled_;
    // The number of the open question: a bound set for an earlier one, or
    // one that outlives the check, does nothing.
    std::shared_ptr<std::uint64_t> question_ = std::make_shared<std::uint64_t>(0);
};

} // namespace norvak::shell
