/*
 * Sends one emission to its listeners, working from a snapshot that recipients() takes under the
 * registry's lock. The lock is released by the time listeners run, so a native listener may itself
 * call the registry.
 */
#include "event_delivery.hpp"

#include "event_scripts.hpp"

namespace norvak::bridge {

Result<void> deliver_event(const EventRegistry& registry, const EvaluateInWebView& evaluate, std::string_view event,
                           const nlohmann::json& payload, const EmissionTarget& target)
{
    auto event_data = event_data_script(event, payload);
    if (!event_data) return std::unexpected(event_data.error());
    const Recipients recipients = registry.recipients(event, target);
    // A page with no matching ids is still called, with an empty list.
    for (const PageRecipients& page : recipients.pages)
        evaluate(page.webview_label, page.page, event_delivery_script(*event_data, page.ids));
    for (const NativeRecipient& native : recipients.natives)
        (*native.listener)(ShellEvent{event, payload, native.id});
    return {};
}

} // namespace norvak::bridge
