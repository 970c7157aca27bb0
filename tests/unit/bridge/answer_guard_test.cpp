// The guards that answer for whoever forgets to: every invocation and every
// scheme request ends in exactly one answer, however its owner lets it go.
#include "bridge/invocation.hpp"
#include "shell/scheme_responder.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace norvak::bridge {
namespace {

// A success, or a failure whose value is not a string, gives the empty text, so a comparison with
// a real message fails instead of throwing.
std::string failure_text(const InvocationResult& result)
{
    const auto* failed = std::get_if<Failed>(&result);
    return failed && failed->value.is_string() ? failed->value.get<std::string>() : "";
}

TEST(ResultCallback, AnswersOnceHoweverItIsMovedAndRefusesWhenLetGo)
{
    std::vector<InvocationResult> answers;
    auto recorder = [&answers](InvocationResult result) { answers.push_back(std::move(result)); };
    {
        ResultCallback first(recorder);
        // The move hands over the duty to answer, so the emptied first adds nothing when the block
        // ends. Once answered, moved tests false and its second respond is ignored.
        ResultCallback moved = std::move(first);
        std::move(moved).respond(Succeeded{1});
        EXPECT_FALSE(moved);
        std::move(moved).respond(Succeeded{2});
    }
    ASSERT_EQ(answers.size(), 1u);

    {
        ResultCallback unanswered(recorder);
    }
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(failure_text(answers[1]), kUnansweredText);

    // One that is overwritten answers for itself before it goes.
    ResultCallback replaced(recorder);
    // The new callback records nothing, so the third answer can only come from the one being
    // replaced.
    replaced = ResultCallback([](InvocationResult) {});
    EXPECT_EQ(answers.size(), 3u);
}

TEST(SchemeResponder, AnswersOnceAndFallsBackWhenLetGo)
{
    // An absent response stands for a drop, which keeps it apart from an error response.
    std::vector<std::optional<HttpResponse>> answers;
    auto recorder = [&answers](std::optional<HttpResponse> response) { answers.push_back(std::move(response)); };
    {
        shell::SchemeResponder plain(recorder);
    }
    {
        shell::SchemeResponder own(recorder);
        // The default fallback has status 500 as well, so the header is what tells the two apart.
        // It also shows that the fallback travels with the move.
        own.fall_back_to(text_response(500, "own", {{"X-Every-Answer", "yes"}}));
        shell::SchemeResponder moved = std::move(own);
    }
    {
        shell::SchemeResponder dropped(recorder);
        std::move(dropped).drop();
    }
    ASSERT_EQ(answers.size(), 3u);
    ASSERT_TRUE(answers[0] && answers[1]);
    EXPECT_EQ(answers[0]->status, 500);
    EXPECT_EQ(answers[1]->headers.find("X-Every-Answer"), "yes");
    EXPECT_FALSE(answers[2]) << "a drop is a network error, not an answer";
}

} // namespace
} // namespace norvak::bridge
