/*
 * Takes one invocation from its command name to its answer. The name is split into set and
 * command, the grant is asked about the full name, and only then is the set looked up, so a
 * disallowed name gets the ACL refusal whether or not its set exists. Each path either answers
 * with a refusal or hands `respond` to the set.
 */
#include "dispatch.hpp"

#include "origin.hpp"

#include "config/command_catalogue.hpp"

namespace norvak::bridge {
namespace {

constexpr std::string_view kSetPrefix = "plugin:";

struct SetCommand {
    std::string_view set;
    std::string_view command;
};

// "plugin:" set "|" command, the command ending at a further bar.
std::optional<SetCommand> split_set_command(std::string_view name)
{
    if (!name.starts_with(kSetPrefix)) return std::nullopt;
    name.remove_prefix(kSetPrefix.size());
    // "plugin:event|listen|x" gives set "event" and command "listen"; "plugin:event" gives set
    // "event" with an empty command.
    auto bar = name.find('|');
    if (bar == std::string_view::npos) return SetCommand{name, {}};
    std::string_view command = name.substr(bar + 1);
    return SetCommand{name.substr(0, bar), command.substr(0, command.find('|'))};
}

} // namespace

void dispatch(const DispatchContext& context, InvocationRequest request, ResultCallback respond)
{
    auto target = split_set_command(request.command);
    if (!target) {
        // The application has no commands of its own and no manifest, so no
        // permission is asked for such a name.
        std::move(respond).respond(refusal("Command " + request.command + " not found"));
        return;
    }

    if (request.command != kChannelFetchCommand) {
        Origin origin = classify_origin(request.origin_url);
        auto allowed =
            check_access(context.grant, request.command, context.window_label, context.webview_label, origin);
        if (allowed.empty()) {
            std::move(respond).respond(refusal("Command " + request.command + " not allowed by ACL"));
            return;
        }
    }

    const CommandSet* set = context.commands.find(target->set);
    if (!set) {
        std::move(respond).respond(refusal("plugin " + std::string(target->set) + " not found"));
        return;
    }
    // A copy, because the views in `target` point into `request.command`, which handle() is free
    // to change before the refusal below needs the text.
    std::string command(target->command);
    request.window_label = context.window_label;
    request.webview_label = context.webview_label;
    if (!set->handle(command, request, respond))
        std::move(respond).respond(refusal("Command " + command + " not found"));
}

} // namespace norvak::bridge
