/*
 * Keeps the listeners of pages and of the shell and works out who receives an emission. One mutex
 * guards the id counter and both collections, and each method holds it for its lookup or change.
 * Page listeners are grouped by web view and event, under a page number that decides whether a
 * late record is still accepted. recipients() hands out copies, so callers deliver without the
 * lock.
 */
#include "event_registry.hpp"

#include <algorithm>

namespace norvak::bridge {

ListenerId EventRegistry::take_id()
{
    std::scoped_lock lock(mutex_);
    return next_id_++;
}

void EventRegistry::add(ListenerRecord record)
{
    std::scoped_lock lock(mutex_);
    WebViewListeners& view = web_views_[std::move(record.webview_label)];
    // A listen call can finish after its page was left: with the view at page 3, a record from
    // page 2 is dropped.
    if (record.page < view.page) return;
    view.page = record.page;
    view.events[std::move(record.event)].push_back({std::move(record.target), record.id});
}

void EventRegistry::page_changed(std::string_view webview_label, shell::PageId page)
{
    std::scoped_lock lock(mutex_);
    auto view = web_views_.find(webview_label);
    if (view == web_views_.end()) view = web_views_.emplace(std::string(webview_label), WebViewListeners{}).first;
    // A repeated or late notice changes nothing; clearing on an equal number would lose listeners
    // that page has already added.
    if (page <= view->second.page) return;
    view->second = WebViewListeners{page, {}};
}

void EventRegistry::remove(std::string_view event, ListenerId id)
{
    std::scoped_lock lock(mutex_);
    // Empty groups go too: a web view without listeners of an event must
    // no longer receive its delivery call.
    for (auto& [label, view] : web_views_) {
        if (auto listeners = view.events.find(event); listeners != view.events.end()) {
            std::erase_if(listeners->second, [id](const PageListener& listener) { return listener.id == id; });
            // This erases from the inner map, not from the one being looped over, so the loop
            // stays valid.
            if (listeners->second.empty()) view.events.erase(listeners);
        }
    }
}

ListenerId EventRegistry::add_native(std::string event, ListenerTarget target, NativeListener listener)
{
    std::scoped_lock lock(mutex_);
    // Not take_id(): it would lock the same non-recursive mutex again.
    const ListenerId id = next_id_++;
    natives_.push_back(
        {std::move(event), std::move(target), id, std::make_shared<const NativeListener>(std::move(listener))});
    return id;
}

void EventRegistry::remove_native(ListenerId id)
{
    std::scoped_lock lock(mutex_);
    // Recipients copied earlier share ownership of the function, so an emission under way can
    // still call it after this returns.
    std::erase_if(natives_, [id](const NativeRecord& record) { return record.id == id; });
}

bool EventRegistry::holds_open(std::string_view window_label) const
{
    const EmissionTarget by_label = WindowEventsOf{std::string(window_label)};
    std::scoped_lock lock(mutex_);
    // All web views are searched, because what counts is the listener's target, not the view it
    // sits in.
    return std::ranges::any_of(web_views_, [&](const auto& view) {
        const ByEvent& events = view.second.events;
        auto listeners = events.find(kCloseRequestedEvent);
        if (listeners == events.end()) return false;
        return std::ranges::any_of(listeners->second, [&](const PageListener& listener) {
            return listener.target.kind != TargetKind::Any && reaches(by_label, listener.target);
        });
    });
}

Recipients EventRegistry::recipients(std::string_view event, const EmissionTarget& target) const
{
    Recipients recipients;
    std::scoped_lock lock(mutex_);
    for (const auto& [label, view] : web_views_) {
        auto listeners = view.events.find(event);
        if (listeners == view.events.end()) continue;
        PageRecipients& page = recipients.pages.emplace_back(PageRecipients{label, view.page, {}});
        for (const PageListener& listener : listeners->second)
            if (reaches(target, listener.target)) page.ids.push_back(listener.id);
    }
    for (const NativeRecord& record : natives_)
        if (record.event == event && reaches(target, record.target))
            recipients.natives.push_back({record.listener, record.id});
    return recipients;
}

} // namespace norvak::bridge
