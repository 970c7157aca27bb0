#include "shell_events.hpp"

#include "base/overloaded.hpp"

#include <cstdio>
#include <optional>

namespace norvak::bridge {
namespace {

// The name is a view that owns nothing. The mapping functions fill it from string literals, which
// last for the whole program; a name put together at run time would dangle once the function
// returned.
struct Emission {
    std::string_view event;
    nlohmann::json payload;
};

nlohmann::json size_json(const shell::PhysicalSize& size)
{
    // A brace list made up of pairs that each start with a string becomes a JSON object, here one
    // with the keys width and height, not an array of arrays.
    return {{"width", size.width}, {"height", size.height}};
}

// Drag positions stay floating-point numbers, 120 written as 120.0.
nlohmann::json drag_position_json(double x, double y)
{
    return {{"x", x}, {"y", y}};
}

std::string_view appearance_name(shell::Appearance appearance)
{
    switch (appearance) {
    case shell::Appearance::Light:
        return "light";
    case shell::Appearance::Dark:
        return "dark";
    }
    // Reached only by a value outside the two enumerators, since both cases return; such a value
    // counts as light.
    return "light";
}

Emission window_emission(const shell::WindowLifecycleEvent& event)
{
    namespace we = shell::window_event;
    // There is no catch-all lambda, so a new alternative in the variant stops the build until it
    // is given an event name.
    return std::visit(
        Overloaded{
            [](const we::CloseRequest&) {
                return Emission{"shell://close-requested", nullptr};
            },
            [](const we::WindowDestroyed&) {
                return Emission{"shell://destroyed", nullptr};
            },
            [](const we::SizeChanged& e) {
                return Emission{"shell://resize", size_json(e.size)};
            },
            [](const we::PositionChanged& e) {
                return Emission{"shell://move", {{"x", e.position.x}, {"y", e.position.y}}};
            },
            [](const we::FocusChanged& e) {
                // One happening becomes two event names, so the payload can stay null: the name
                // itself tells whether focus came or went.
                return Emission{e.focused ? "shell://focus" : "shell://blur", nullptr};
            },
            [](const we::ScaleChanged& e) {
                return Emission{"shell://scale-change", {{"scaleFactor", e.scale}, {"size", size_json(e.size)}}};
            },
            [](const we::AppearanceChanged& e) {
                // The payload is a bare JSON string such as "dark", not an object with a key.
                return Emission{"shell://theme-changed", nlohmann::json(appearance_name(e.appearance))};
            },
        },
        event);
}

// Page loads are not events; the start of one drops the listeners of the
// pages before it (on_web_view).
std::optional<Emission> web_view_emission(const shell::WebViewNotice& notice)
{
    namespace wn = shell::webview_notice;
    // The lambdas spell out their return type because std::visit needs the same one from each;
    // left to deduction, nullopt and Emission would differ and not compile.
    return std::visit(
        Overloaded{
            [](const wn::PageLoadStarted&) -> std::optional<Emission> { return std::nullopt; },
            [](const wn::PageLoadFinished&) -> std::optional<Emission> { return std::nullopt; },
            [](const wn::DragEntered& e) -> std::optional<Emission> {
                return Emission{"shell://drag-enter", {{"paths", e.paths}, {"position", drag_position_json(e.x, e.y)}}};
            },
            [](const wn::DragMoved& e) -> std::optional<Emission> {
                // No paths here: they go out on entering and on dropping, so a page that needs
                // them during the drag has to keep those of drag-enter.
                return Emission{"shell://drag-over", {{"position", drag_position_json(e.x, e.y)}}};
            },
            [](const wn::Dropped& e) -> std::optional<Emission> {
                return Emission{"shell://drag-drop", {{"paths", e.paths}, {"position", drag_position_json(e.x, e.y)}}};
            },
            [](const wn::DragLeft&) -> std::optional<Emission> {
                return Emission{"shell://drag-leave", nullptr};
            },
        },
        notice);
}

} // namespace

ShellEvents::ShellEvents(EventRegistry& registry, EvaluateInWebView evaluate)
    : registry_(registry), evaluate_(std::move(evaluate))
{
}

void ShellEvents::on_lifecycle(const shell::ShellLifecycleEvent& event) const
{
    namespace le = shell::lifecycle_event;
    // Creations go to the default target instead of the new label's own, so the payload carries
    // the label to tell listeners which window or web view it was.
    const ListenerTarget everyone{};
    std::visit(Overloaded{
                   [&](const le::WindowChanged& e) { on_window(e.label, e.event); },
                   [&](const le::WebViewChanged& e) { on_web_view(e.label, e.event); },
                   [&](const le::WindowCreated& e) {
                       raise("shell://window-created", {{"label", e.label}}, everyone);
                   },
                   [&](const le::WebViewCreated& e) {
                       raise("shell://webview-created", {{"label", e.label}}, everyone);
                   },
                   // Application happenings are no page events.
                   [](const le::LaunchFinished&) {},
                   [](const le::LastWindowClosed&) {},
                   [](const le::ReopenRequested&) {},
                   [](const le::UrlsOpened&) {},
                   [](const le::LoopEnding&) {},
               },
               event);
}

void ShellEvents::on_window(const std::string& label, const shell::WindowLifecycleEvent& event) const
{
    // The tests run left to right, so the registry is asked only about a close request that has a
    // channel. Its answer is taken before the event goes out, so what a page does on receiving the
    // event comes too late for this request.
    if (auto* close = std::get_if<shell::window_event::CloseRequest>(&event);
        close && close->channel && registry_.holds_open(label))
        close->channel->prevent();
    Emission emission = window_emission(event);
    raise(emission.event, emission.payload, WindowEventsOf{label});
}

void ShellEvents::on_web_view(const std::string& label, const shell::WebViewNotice& notice) const
{
    // Handled apart from the mapping, which yields nothing for this notice, so the registry learns
    // of the new page and no event follows.
    if (auto* started = std::get_if<shell::webview_notice::PageLoadStarted>(&notice))
        registry_.page_changed(label, started->page);
    auto emission = web_view_emission(notice);
    // Each window holds one web view of its own label, so the drags of a
    // web view are those of the window with that label.
    if (emission) raise(emission->event, emission->payload, ListenerTarget{TargetKind::AnyLabel, label});
}

void ShellEvents::raise(std::string_view event, const nlohmann::json& payload, const EmissionTarget& target) const
{
    // A failed delivery is reported and loses this one event; the caller is not told. The length
    // is passed to the format because a string_view need not end in a NUL.
    if (auto delivered = deliver_event(registry_, evaluate_, event, payload, target); !delivered)
        std::fprintf(stderr, "norvak: dropped the %.*s event: its payload cannot be written as JSON\n",
                     static_cast<int>(event.size()), event.data());
}

} // namespace norvak::bridge
