#pragma once

#include "listener_target.hpp"

#include "shell/page_id.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace norvak::bridge {

using ListenerId = std::uint32_t;

inline constexpr std::string_view kCloseRequestedEvent = "shell://close-requested";

// One page listener as the shell keeps it; the page's handler id lives in
// the page alone.
struct ListenerRecord {
    std::string webview_label;
    std::string event;
    ListenerTarget target;
    ListenerId id = 0;
    // The page of that web view that registered it.
    shell::PageId page = 0;
};

// One emission as a listener of the shell's own receives it.
struct ShellEvent {
    std::string_view name;
    const nlohmann::json& payload;
    ListenerId id;
};
using NativeListener = std::function<void(const ShellEvent&)>;

// The matched ids of one web view that holds listeners of the event; the
// ids may be empty.
struct PageRecipients {
    std::string webview_label;
    shell::PageId page = 0;
    std::vector<ListenerId> ids;
};
struct NativeRecipient {
    std::shared_ptr<const NativeListener> listener;
    ListenerId id = 0;
};
struct Recipients {
    std::vector<PageRecipients> pages;
    std::vector<NativeRecipient> natives;
};

// The listeners of the run, page and native, behind one lock. Every member
// may be called from any thread.
class EventRegistry {
public:
    // The next id of the run's one counter, shared by page and native
    // listeners: 1, 2, 3, … in the order taken, never reset.
    [[nodiscard]] ListenerId take_id();

    // Records a page listener whose id was taken with take_id(); one from a
    // page its web view has already left is not kept.
    void add(ListenerRecord record);

    // The web view now shows page `page`: the listeners of the pages before
    // it go, since no handler of theirs exists any more.
    void page_changed(std::string_view webview_label, shell::PageId page);

    // Forgets the page listener with that id under that event name,
    // whichever page registered it; an unknown one is ignored.
    void remove(std::string_view event, ListenerId id);

    // Registers a listener of the shell's own; it is called on the thread
    // that emits, outside the lock.
    ListenerId add_native(std::string event, ListenerTarget target, NativeListener listener);
    void remove_native(ListenerId id);

    // Whether a page listens for close requests of that window by its label
    // (Window or WebviewWindow); a listener with target Any holds nothing open.
    [[nodiscard]] bool holds_open(std::string_view window_label) const;

    // Who receives an emission: every web view with at least one listener of
    // the event, with the ids that match in registration order, and the
    // matching native listeners.
    [[nodiscard]] Recipients recipients(std::string_view event, const EmissionTarget& target) const;

private:
    struct PageListener {
        ListenerTarget target;
        ListenerId id;
    };
    struct NativeRecord {
        std::string event;
        ListenerTarget target;
        ListenerId id;
        std::shared_ptr<const NativeListener> listener;
    };
    using ByEvent = std::map<std::string, std::vector<PageListener>, std::less<>>;
    // The listeners of one web view, all of the page it shows.
    struct WebViewListeners {
        shell::PageId page = 0;
        ByEvent events;
    };

    mutable std::mutex mutex_;
    ListenerId next_id_ = 1;
    std::map<std::string, WebViewListeners, std::less<>> web_views_;
    std::vector<NativeRecord> natives_;
};

} // namespace norvak::bridge
