/*
 * Computes a new window's size and optional position, and checks window labels. Placement starts
 * from the definition's own values and leaves them untouched unless centring or overflow handling
 * is configured. Otherwise it converts to pixels, limits the size, converts back to points and
 * centres last, so that centring uses the limited size.
 */
#include "window_geometry.hpp"

#include <cmath>
#include <cstdint>

namespace norvak::shell {

WindowGeometry place_window(const WindowDefinition& definition, const DisplayInfo& target)
{
    WindowGeometry geometry{definition.width, definition.height, std::nullopt};
    // Both coordinates are needed; one alone leaves the position absent.
    if (definition.x && definition.y)
        geometry.position = LogicalRect{*definition.x, *definition.y, definition.width, definition.height};
    // This tests whether the overflow setting is present, not whether it is true. An explicit
    // false still goes through pixel rounding: 800.3 points at scale 1.5 become 1200 pixels and
    // come back as 800 points.
    if (!definition.center && !definition.prevent_overflow) return geometry;

    const double scale = target.scale;
    auto px = [&](double points) { return static_cast<std::int64_t>(std::llround(points * scale)); };
    std::int64_t width = px(definition.width);
    std::int64_t height = px(definition.height);
    const std::int64_t area_x = px(target.work_area.x), area_y = px(target.work_area.y);
    const std::int64_t area_width = px(target.work_area.width), area_height = px(target.work_area.height);

    if (definition.prevent_overflow) {
        OverflowMargin margin{};
        // A plain true keeps the zero margin. A given margin is subtracted in pixels without
        // scaling, so 10 at scale 2 takes off 5 points.
        if (auto* given = std::get_if<OverflowMargin>(&*definition.prevent_overflow)) margin = *given;
        const bool enabled =
            !std::holds_alternative<bool>(*definition.prevent_overflow) || std::get<bool>(*definition.prevent_overflow);
        if (enabled) {
            width = std::min<std::int64_t>(width, area_width - margin.width);
            height = std::min<std::int64_t>(height, area_height - margin.height);
        }
    }
    geometry.width = static_cast<double>(width) / scale;
    geometry.height = static_cast<double>(height) / scale;

    if (definition.center) {
        // Integer division as the formula is stated: a window larger than the
        // work area gets a negative offset.
        const std::int64_t x = area_x + (area_width - width) / 2;
        // Centring replaces an explicit position. A 600-pixel window in an 1000-pixel area
        // starting at 40 lands at 40 + 200 = 240.
        const std::int64_t y = area_y + (area_height - height) / 2;
        geometry.position = LogicalRect{static_cast<double>(x) / scale, static_cast<double>(y) / scale, geometry.width,
                                        geometry.height};
    }
    return geometry;
}

// Compares byte by byte against ASCII ranges, so the result does not depend on the locale and any
// non-ASCII UTF-8 character is rejected. An empty label returns true.
bool is_valid_window_label(std::string_view label)
{
    for (unsigned char c : label) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '/' || c == ':' || c == '_';
        if (!ok) return false;
    }
    return true;
}

} // namespace norvak::shell
