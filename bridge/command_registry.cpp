/*
 * Builds the list of command sets from the catalogue and finds them by name. Each registered entry
 * becomes a set: the channel set shares the given data queue, while the others get a set that
 * handles no command.
 */
#include "command_registry.hpp"

#include "config/command_catalogue.hpp"

#include <algorithm>

namespace norvak::bridge {
namespace {

// A set whose commands have no native side here: every one the grant would
// let through is reported as not found.
class RoutingOnlySet final : public CommandSet {
public:
    explicit RoutingOnlySet(std::string_view name) : name_(name) {}

    [[nodiscard]] std::string_view name() const override { return name_; }
    bool handle(std::string_view, InvocationRequest&, ResultCallback&) const override { return false; }

private:
    // A view and not a copy, so the text behind the name must outlive the set.
    std::string_view name_;
};

} // namespace

CommandRegistry CommandRegistry::create(const std::shared_ptr<ChannelDataQueue>& channel_data)
{
    CommandRegistry registry;
    for (const CommandSetDefinition& set : command_sets()) {
        switch (set.routing) {
        case Routing::Registered:
            if (set.name == kChannelSetName)
                registry.add(std::make_shared<ChannelCommandSet>(channel_data));
            else
                registry.add(std::make_shared<RoutingOnlySet>(set.name));
            break;
        // Nothing is added for these, so find returns null for their names.
        case Routing::CatalogueOnly:
            break;
        }
    }
    return registry;
}

void CommandRegistry::add(std::shared_ptr<const CommandSet> set)
{
    // Replacing a set of the same name in place keeps names unique, so find has at most one match.
    auto same_name = std::ranges::find_if(sets_, [&](const auto& known) { return known->name() == set->name(); });
    if (same_name != sets_.end())
        *same_name = std::move(set);
    else
        sets_.push_back(std::move(set));
}

// The registry keeps its ownership of the set; a later add under the same name may destroy it and
// leave this pointer dangling.
const CommandSet* CommandRegistry::find(std::string_view name) const
{
    auto it = std::ranges::find_if(sets_, [&](const auto& set) { return set->name() == name; });
    return it == sets_.end() ? nullptr : it->get();
}

} // namespace norvak::bridge
