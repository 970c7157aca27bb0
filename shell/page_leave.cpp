#include "page_leave.hpp"

#include <utility>

namespace norvak::shell {

PageLeaveCheck::PageLeaveCheck(Platform& platform, NativeWebView& view) : platform_(platform), view_(view) {}

void PageLeaveCheck::ask(Settled settled)
{
    if (state_ != State::Idle) return;
    settled_ = std::move(settled);
    if (!view_.page_can_answer()) return settle(LeaveAnswer::PageGone);
    state_ = State::Asked;
    const std::uint64_t number = ++*question_;
    platform_.post_to_main_after(kLeaveAnswerBound, [this, question = std::weak_ptr(question_), number] {
        const auto open = question.lock();
        if (open && *open == number && state_ == State::Asked) settle(LeaveAnswer::NoAnswer);
    });
    // Last: the engine may answer from within the call.
    view_.ask_to_leave();
}

void PageLeaveCheck::on_notice(const LeaveNotice& notice)
{
    // Nothing asked: a page that closes itself does not close the window.
    if (state_ == State::Idle) return;
    if (std::holds_alternative<leave_notice::DialogShown>(notice)) {
        // The user decides now, without a bound.
        state_ = State::UserDeciding;
        return;
    }
    if (std::holds_alternative<leave_notice::Agreed>(notice)) return settle(LeaveAnswer::Agreed);
    if (std::holds_alternative<leave_notice::ProcessGone>(notice)) return settle(LeaveAnswer::PageGone);
    // An answer without consent keeps the page only when the user gave it.
    settle(state_ == State::UserDeciding ? LeaveAnswer::Stayed : LeaveAnswer::Agreed);
}

void PageLeaveCheck::settle(LeaveAnswer answer)
{
    state_ = State::Idle;
    ++*question_;
    // Last: the receiver may end this check.
    std::exchange(settled_, {})(answer);
}

} // namespace norvak::shell
