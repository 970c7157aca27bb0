#include "file_drag_tracker.hpp"

#include <cmath>
#include <utility>

namespace norvak::shell {

DragPoint drag_point(double x, double y)
{
    return {std::trunc(x), std::trunc(y)};
}

FileDragTracker::Step FileDragTracker::motion(DragPoint at)
{
    // A drag released elsewhere ends with no motion of its own here.
    if (phase_ == Phase::Dropping) return {};
    leave_pending_ = false;
    last_ = at;
    if (phase_ == Phase::Outside) {
        phase_ = Phase::Over;
        entered_reported_ = false;
        fetches_.push_back(Fetch::ForEnter);
        return {std::nullopt, true};
    }
    if (!entered_reported_) return {};
    return {webview_notice::DragMoved{at.x, at.y}, false};
}

FileDragTracker::Step FileDragTracker::drop(DragPoint at)
{
    leave_pending_ = false;
    phase_ = Phase::Dropping;
    drop_point_ = at;
    fetches_.push_back(Fetch::ForDrop);
    return {std::nullopt, true};
}

bool FileDragTracker::leave()
{
    if (phase_ != Phase::Over) return false;
    leave_pending_ = true;
    return true;
}

std::optional<WebViewNotice> FileDragTracker::leave_settled()
{
    if (!leave_pending_) return std::nullopt;
    leave_pending_ = false;
    phase_ = Phase::Outside;
    // A page never told of the entry is not told of the leave either.
    const bool was_reported = std::exchange(entered_reported_, false);
    if (!was_reported) return std::nullopt;
    return webview_notice::DragLeft{};
}

FileDragTracker::Delivery FileDragTracker::paths_received(std::vector<std::string> paths)
{
    if (fetches_.empty()) return {};
    const Fetch fetch = fetches_.front();
    fetches_.pop_front();
    if (fetch == Fetch::ForDrop) {
        phase_ = Phase::Outside;
        entered_reported_ = false;
        return {webview_notice::Dropped{std::move(paths), drop_point_.x, drop_point_.y}, true};
    }
    // Paths that arrive after their drag has left belong to no drag any more.
    if (phase_ == Phase::Outside || entered_reported_) return {};
    entered_reported_ = true;
    return {webview_notice::DragEntered{std::move(paths), last_.x, last_.y}, false};
}

} // namespace norvak::shell
