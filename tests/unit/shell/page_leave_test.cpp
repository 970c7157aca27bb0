/*
 * Checks that a page is not asked whether it may be left while an earlier question is open, and
 * that it can be asked again once that one is settled.
 */
#include "fake_platform.hpp"
#include "shell/page_leave.hpp"

#include <gtest/gtest.h>

namespace norvak::shell {
namespace {

using testing::FakePlatform;

TEST(PageLeaveCheck, AsksNothingMoreWhileAQuestionIsOpen)
{
    FakePlatform platform;
    platform.page_answers = FakePlatform::PageAnswers::WhenRaised;
    auto window = platform.create_window({}, [](const WindowNotice&) {});
    ASSERT_TRUE(window);
    // Null until the check exists: the view needs its callback first, and the check needs the
    // view. No leave notice may arrive in between.
    PageLeaveCheck* check = nullptr;
    WebViewOptions options;
    options.on_leave_notice = [&check](const LeaveNotice& notice) { check->on_notice(notice); };
    auto view = platform.create_web_view(**window, std::move(options), [](const WebViewNotice&) {});
    ASSERT_TRUE(view);
    PageLeaveCheck leave(platform, **view);
    check = &leave;

    std::vector<std::pair<int, LeaveAnswer>> answers;
    leave.ask([&answers](LeaveAnswer answer) { answers.emplace_back(1, answer); });
    platform.raise_leave(0, leave_notice::DialogShown{});
    // The engine would take this second question during its dialog for consent.
    leave.ask([&answers](LeaveAnswer answer) { answers.emplace_back(2, answer); });
    EXPECT_EQ(platform.leave_questions(0), 1);
    platform.raise_leave(0, leave_notice::Answered{});
    // Answered after a dialog without an agreement means the user stayed. The second callback is
    // never called, so there is no entry for 2.
    EXPECT_EQ(answers, (std::vector<std::pair<int, LeaveAnswer>>{{1, LeaveAnswer::Stayed}}));

    // Settled, it asks again.
    leave.ask([&answers](LeaveAnswer answer) { answers.emplace_back(3, answer); });
    EXPECT_EQ(platform.leave_questions(0), 2);
}

} // namespace
} // namespace norvak::shell
