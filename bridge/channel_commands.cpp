/*
 * Holds response data under a lock until a page fetches it by channel id. Fetching removes the
 * entry, so asking again for the same id is refused unless new data was put there.
 */
#include "channel_commands.hpp"

#include "config/command_catalogue.hpp"
#include "header_value.hpp"

namespace norvak::bridge {

void ChannelDataQueue::put(std::uint32_t id, Bytes data)
{
    std::scoped_lock lock(mutex_);
    // A second put under the same id replaces data not yet fetched.
    entries_.insert_or_assign(id, std::move(data));
}

std::optional<Bytes> ChannelDataQueue::take(std::uint32_t id)
{
    std::scoped_lock lock(mutex_);
    // Finding and removing happen under one lock, so two concurrent fetches cannot both get the
    // entry.
    auto node = entries_.extract(id);
    if (node.empty()) return std::nullopt;
    return std::move(node.mapped());
}

std::string_view ChannelCommandSet::name() const
{
    return kChannelSetName;
}

bool ChannelCommandSet::handle(std::string_view command, InvocationRequest& request, ResultCallback& respond) const
{
    // Returning false leaves respond unused; past this point each path answers once and returns
    // true.
    if (command != "fetch") return false;
    // An absent header and one that does not parse end in the same refusal.
    auto id = request.headers.find("Shell-Channel-Id").and_then(parse_header_u32);
    if (!id) {
        std::move(respond).respond(refusal("missing channel id header"));
        return true;
    }
    auto data = queue_->take(*id);
    if (!data) {
        std::move(respond).respond(refusal("data not found"));
        return true;
    }
    std::move(respond).respond(SucceededWithBytes{std::move(*data)});
    return true;
}

} // namespace norvak::bridge
