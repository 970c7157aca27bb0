#pragma once

#include "shell/platform.hpp"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace norvak::shell {

// A drag location in points, top-left origin of the view, truncated to whole
// numbers as pages receive it.
struct DragPoint {
    double x = 0, y = 0;
};

[[nodiscard]] DragPoint drag_point(double x, double y);

// Turns a platform's raw drag happenings over a web view into the
// DragEntered / DragMoved / Dropped / DragLeft notices. The dragged paths
// arrive apart from the motion that asked for them, so entering is reported
// only once they are known, and a leave waits until the platform has had the
// chance to report a drop that follows it at once. Main thread only.
class FileDragTracker {
public:
    struct Step {
        std::optional<WebViewNotice> notice;
        // The platform must fetch the dragged paths and hand them to paths_received().
        bool fetch_paths = false;
    };

    // The pointer moved over the view; the first motion of a drag enters it.
    [[nodiscard]] Step motion(DragPoint at);
    // The drag was released over the view.
    [[nodiscard]] Step drop(DragPoint at);
    // The drag left the view. Answers whether the platform must call
    // leave_settled() once it has delivered whatever came with the leave.
    [[nodiscard]] bool leave();
    // A leave was not followed by a drop or a new motion: the drag is gone.
    [[nodiscard]] std::optional<WebViewNotice> leave_settled();

    struct Delivery {
        std::optional<WebViewNotice> notice;
        // The paths were those of a drop, which the platform must now finish.
        bool finishes_drop = false;
    };
    // The paths of the oldest fetch still outstanding, in the order fetched.
    [[nodiscard]] Delivery paths_received(std::vector<std::string> paths);

private:
    enum class Phase { Outside, Over, Dropping };
    enum class Fetch { ForEnter, ForDrop };

    Phase phase_ = Phase::Outside;
    bool entered_reported_ = false;
    bool leave_pending_ = false;
    DragPoint last_;
    DragPoint drop_point_;
    std::deque<Fetch> fetches_;
};

} // namespace norvak::shell
