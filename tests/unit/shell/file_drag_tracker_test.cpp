/*
 * Feeds FileDragTracker sequences of platform events and checks the notices meant for the page.
 * The first motion asks for the paths, and their arrival yields the entry notice; later motions
 * yield moves. A drop asks for the paths again, and that second answer yields the drop notice and
 * finishes the drag. A leave is only provisional: leave_settled reports it later, unless a motion
 * or a drop came in between.
 */
#include "shell/file_drag_tracker.hpp"

#include <gtest/gtest.h>

namespace norvak::shell {
namespace {

using Paths = std::vector<std::string>;

// Drives the tracker as the platform would: every fetch it asks for is
// answered with the paths the drag carries, at the moment the test chooses.
class DragFixture : public ::testing::Test {
protected:
    // The second path spells "été" in UTF-8 bytes. A hex escape runs on through all hex digits
    // after it, so it ends here only because "t" and "." are not hex digits.
    const Paths paths_{"/home/a/rapport 1.pdf", "/home/a/\xc3\xa9t\xc3\xa9.txt"};
    FileDragTracker tracker_;

    // A first motion whose fetch is answered at once.
    WebViewNotice enter(double x, double y)
    {
        const auto step = tracker_.motion(drag_point(x, y));
        EXPECT_TRUE(step.fetch_paths);
        EXPECT_FALSE(step.notice);
        const auto delivery = tracker_.paths_received(paths_);
        EXPECT_FALSE(delivery.finishes_drop);
        // value() throws when there is no notice, so a missing entry fails the test that called
        // this.
        return delivery.notice.value();
    }
};

TEST(DragPoint, TruncatesToWholePointsWithoutFlipping)
{
    struct Case {
        double x, y, expected_x, expected_y;
    };
    // Truncation goes toward zero: -1.5 becomes -1, where rounding down would give -2. The y value
    // keeps its direction, as 20.99 becomes 20.
    for (const Case& c : std::initializer_list<Case>{
             {10.9, 20.99, 10, 20}, {0.5, 0.0, 0, 0}, {479.999, 899.5, 479, 899}, {-0.5, -1.5, 0, -1}}) {
        const DragPoint point = drag_point(c.x, c.y);
        EXPECT_EQ(point.x, c.expected_x) << c.x;
        EXPECT_EQ(point.y, c.expected_y) << c.y;
    }
}

TEST_F(DragFixture, EnterMoveDropReportsPathsAndPositions)
{
    // enter() returns a temporary, so the notice is taken by value; a reference into it would
    // dangle.
    const auto entered = std::get<webview_notice::DragEntered>(enter(10.7, 20.2));
    EXPECT_EQ(entered.paths, paths_);
    EXPECT_EQ(entered.x, 10);
    EXPECT_EQ(entered.y, 20);

    const auto moved = tracker_.motion(drag_point(30.5, 40.5));
    EXPECT_FALSE(moved.fetch_paths);
    const auto& move = std::get<webview_notice::DragMoved>(moved.notice.value());
    EXPECT_EQ(move.x, 30);
    EXPECT_EQ(move.y, 40);

    // GTK's leave right before the drop must not end the drag.
    ASSERT_TRUE(tracker_.leave());
    const auto drop = tracker_.drop(drag_point(31.9, 41.9));
    EXPECT_TRUE(drop.fetch_paths);
    EXPECT_FALSE(drop.notice);
    // The drop has claimed the drag, so the earlier leave settles into nothing.
    EXPECT_FALSE(tracker_.leave_settled());

    const auto delivered = tracker_.paths_received(paths_);
    EXPECT_TRUE(delivered.finishes_drop);
    const auto& dropped = std::get<webview_notice::Dropped>(delivered.notice.value());
    EXPECT_EQ(dropped.paths, paths_);
    // The position is that of the drop, 31.9 cut to 31, and not the 30 of the last motion.
    EXPECT_EQ(dropped.x, 31);
    EXPECT_EQ(dropped.y, 41);
    // The drag is over: nothing else is reported for it.
    EXPECT_FALSE(tracker_.leave());
    EXPECT_FALSE(tracker_.leave_settled());
}

TEST_F(DragFixture, LeaveWithoutDropReportsDragLeftOnce)
{
    enter(5, 5);
    ASSERT_TRUE(tracker_.leave());
    // Settling uses up the pending leave, which is why the second call returns nothing.
    EXPECT_TRUE(std::holds_alternative<webview_notice::DragLeft>(tracker_.leave_settled().value()));
    EXPECT_FALSE(tracker_.leave_settled());
    // Coming back is a new entry with a new fetch.
    EXPECT_TRUE(std::holds_alternative<webview_notice::DragEntered>(enter(6, 6)));
}

TEST_F(DragFixture, MotionAfterALeaveCancelsIt)
{
    enter(5, 5);
    ASSERT_TRUE(tracker_.leave());
    // The drag never ended, so this motion is reported as a move without a new entry or fetch.
    EXPECT_TRUE(std::holds_alternative<webview_notice::DragMoved>(tracker_.motion(drag_point(7, 7)).notice.value()));
    EXPECT_FALSE(tracker_.leave_settled());
}

TEST_F(DragFixture, MotionsBeforeThePathsArriveMoveTheEntry)
{
    ASSERT_TRUE(tracker_.motion(drag_point(1, 1)).fetch_paths);
    const auto early = tracker_.motion(drag_point(2, 3));
    EXPECT_FALSE(early.notice) << "no move before the page was told of the entry";
    EXPECT_FALSE(early.fetch_paths);
    // The entry carries the latest position, (2, 3), and not the (1, 1) that started the fetch.
    const auto entered = std::get<webview_notice::DragEntered>(tracker_.paths_received(paths_).notice.value());
    EXPECT_EQ(entered.x, 2);
    EXPECT_EQ(entered.y, 3);
}

TEST_F(DragFixture, ADragThatLeavesBeforeItsPathsArriveReportsNothing)
{
    ASSERT_TRUE(tracker_.motion(drag_point(1, 1)).fetch_paths);
    ASSERT_TRUE(tracker_.leave());
    // The page was never told of the entry, so there is no leave to report, and the paths that
    // arrive late are dropped as well.
    EXPECT_FALSE(tracker_.leave_settled());
    EXPECT_FALSE(tracker_.paths_received(paths_).notice);
}

TEST_F(DragFixture, ADropBeforeTheEntryPathsArriveReportsEntryThenDrop)
{
    ASSERT_TRUE(tracker_.motion(drag_point(1, 1)).fetch_paths);
    // Two fetches are now outstanding. Their answers are taken in order: the first completes the
    // entry, the second the drop, and only the second sets finishes_drop.
    ASSERT_TRUE(tracker_.drop(drag_point(4, 4)).fetch_paths);
    const auto first = tracker_.paths_received(paths_);
    EXPECT_TRUE(std::holds_alternative<webview_notice::DragEntered>(first.notice.value()));
    EXPECT_FALSE(first.finishes_drop);
    const auto second = tracker_.paths_received(paths_);
    EXPECT_TRUE(std::holds_alternative<webview_notice::Dropped>(second.notice.value()));
    EXPECT_TRUE(second.finishes_drop);
}

TEST_F(DragFixture, ADragWithoutFilesStillEntersWithNoPaths)
{
    ASSERT_TRUE(tracker_.motion(drag_point(1, 1)).fetch_paths);
    // An empty list is still an answer and produces a notice, unlike a fetch that is still open.
    const auto entered = std::get<webview_notice::DragEntered>(tracker_.paths_received({}).notice.value());
    EXPECT_TRUE(entered.paths.empty());
}

TEST_F(DragFixture, PathsNobodyAskedForAreIgnored)
{
    // No motion came first, so no fetch is open for these paths to answer.
    const auto delivery = tracker_.paths_received(paths_);
    EXPECT_FALSE(delivery.notice);
    EXPECT_FALSE(delivery.finishes_drop);
}

} // namespace
} // namespace norvak::shell
