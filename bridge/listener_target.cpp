#include "listener_target.hpp"

#include "base/overloaded.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

namespace norvak::bridge {
namespace {

struct KindName {
    TargetKind kind;
    std::string_view name;
    bool labelled;
};

// Needs a row for each TargetKind: kind_name dereferences its search result without a test, so a
// kind left out would make it read past the end.
constexpr std::array<KindName, 6> kKindNames = {{
    {TargetKind::Any, "Any", false},
    {TargetKind::AnyLabel, "AnyLabel", true},
    {TargetKind::App, "App", false},
    {TargetKind::Window, "Window", true},
    {TargetKind::Webview, "Webview", true},
    {TargetKind::WebviewWindow, "WebviewWindow", true},
}};

const KindName& kind_name(TargetKind kind)
{
    return *std::ranges::find(kKindNames, kind, &KindName::kind);
}

std::string unknown_kind_text(std::string_view kind)
{
    std::string text = "unknown variant `" + std::string(kind) + "`, expected one of ";
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (i > 0) text += ", ";
        text += "`" + std::string(kKindNames[i].name) + "`";
    }
    return text;
}

// Labels are compared exactly, letter case included.
bool is_one_of(const ListenerTarget& listener, std::string_view label, std::initializer_list<TargetKind> kinds)
{
    return listener.label == label && std::ranges::find(kinds, listener.kind) != kinds.end();
}

// The rows of the matching table, for a listener whose target is not Any.
bool emit_to_reaches(const ListenerTarget& emission, const ListenerTarget& listener)
{
    using enum TargetKind;
    // A Window emission for "main" reaches AnyLabel and Window listeners labelled "main" but no
    // Webview or WebviewWindow one, while an AnyLabel emission for "main" reaches all four
    // labelled kinds.
    switch (emission.kind) {
    case Any:
        return true;
    case App:
        return listener.kind == App;
    case AnyLabel:
        return is_one_of(listener, emission.label, {AnyLabel, Window, Webview, WebviewWindow});
    case Window:
        return is_one_of(listener, emission.label, {AnyLabel, Window});
    case Webview:
        return is_one_of(listener, emission.label, {AnyLabel, Webview});
    case WebviewWindow:
        return is_one_of(listener, emission.label, {AnyLabel, WebviewWindow});
    }
    return false;
}

} // namespace

Result<ListenerTarget> parse_listener_target(const nlohmann::json& value)
{
    try {
        // Both at and get throw, when the value is no object, the member is missing or its type is
        // wrong; the handler below turns that into an error result.
        const auto kind = value.at("kind").get<std::string>();
        auto known = std::ranges::find(kKindNames, kind, &KindName::name);
        if (known == kKindNames.end()) return fail("args", unknown_kind_text(kind));
        ListenerTarget target{known->kind, {}};
        // A label sent with Any or App is ignored and stays empty in the target, so two such
        // targets compare equal whatever was sent.
        if (known->labelled) target.label = value.at("label").get<std::string>();
        return target;
    } catch (const nlohmann::json::exception& error) {
        return fail("args", error.what());
    }
}

nlohmann::json listener_target_json(const ListenerTarget& target)
{
    const KindName& kind = kind_name(target.kind);
    nlohmann::json json = {{"kind", kind.name}};
    if (kind.labelled) json["label"] = target.label;
    return json;
}

bool reaches(const EmissionTarget& emission, const ListenerTarget& listener)
{
    // Must come first: apart from an Any emission's, the rules below never accept an Any listener.
    if (listener.kind == TargetKind::Any) return true;
    return std::visit(Overloaded{
                          [&](const ListenerTarget& target) { return emit_to_reaches(target, listener); },
                          [&](const WindowEventsOf& window) {
                              return is_one_of(listener, window.label, {TargetKind::Window, TargetKind::WebviewWindow});
                          },
                      },
                      emission);
}

} // namespace norvak::bridge
