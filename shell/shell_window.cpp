/*
 * Turns the raw notices of one native window into lifecycle events measured in physical pixels.
 * Notices bring positions and sizes in logical units, and translate multiplies them by the last
 * scale it was told of, so a scale notice changes how later moves and sizes are converted. The
 * remembered position, scale and appearance decide whether a notice is news or is dropped.
 */
#include "shell_window.hpp"

#include "base/overloaded.hpp"

#include <cmath>
#include <limits>

namespace norvak::shell {

ShellWindow::ShellWindow(std::string label, std::unique_ptr<NativeWindow> native, Appearance appearance, double scale)
    : label_(std::move(label)), native_(std::move(native)), last_scale_(scale), appearance_(appearance)
{
}

PhysicalSize ShellWindow::physical_content_size() const
{
    return {static_cast<std::uint32_t>(std::lround(content_width_ * last_scale_)),
            static_cast<std::uint32_t>(std::lround(content_height_ * last_scale_))};
}

std::optional<WindowLifecycleEvent> ShellWindow::translate(const WindowNotice& notice)
{
    using Event = std::optional<WindowLifecycleEvent>;
    return std::visit(
        Overloaded{
            [](const window_notice::CloseAsked&) -> Event { return std::nullopt; },
            [](const window_notice::Destroyed&) -> Event { return window_event::WindowDestroyed{}; },
            [&](const window_notice::Resized& resized) -> Event {
                content_width_ = resized.width;
                // Both members are stored first because physical_content_size reads them; a
                // repeated size is still reported.
                content_height_ = resized.height;
                return window_event::SizeChanged{physical_content_size()};
            },
            [&](const window_notice::Moved& moved) -> Event {
                PhysicalPosition position{static_cast<std::int32_t>(std::lround(moved.x * last_scale_)),
                                          static_cast<std::int32_t>(std::lround(moved.y * last_scale_))};
                // Compared after rounding: at scale 2, a move from x 10 to 10.2 stays at pixel 20
                // and is dropped.
                if (last_position_ == position) return std::nullopt;
                last_position_ = position;
                return window_event::PositionChanged{position};
            },
            [](const window_notice::Focus& focus) -> Event { return window_event::FocusChanged{focus.focused}; },
            [&](const window_notice::ScaleFactor& scale) -> Event {
                if (std::abs(scale.scale - last_scale_) < std::numeric_limits<double>::epsilon()) return std::nullopt;
                // Stored before the size is computed, so 800 points going from scale 1 to 2 report
                // 1600 pixels.
                last_scale_ = scale.scale;
                return window_event::ScaleChanged{scale.scale, physical_content_size()};
            },
            [&](const window_notice::AppearanceChanged& changed) -> Event {
                if (changed.appearance == appearance_) return std::nullopt;
                appearance_ = changed.appearance;
                return window_event::AppearanceChanged{changed.appearance};
            },
        },
        notice);
}

} // namespace norvak::shell
