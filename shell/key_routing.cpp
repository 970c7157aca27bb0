/*
 * Decides whether the page or the shortcuts come first for a key press, and settles the presses a
 * page leaves open. After an offer the page took, offered() queues the press, starts its time
 * bound and asks the page to report. The press leaves the queue when it comes back through
 * on_press or when a report covers it; expire only runs its shortcut and keeps the entry.
 */
#include "key_routing.hpp"

#include <algorithm>
#include <utility>

namespace norvak::shell {

bool acts_in_page(MenuItemKind kind)
{
    switch (kind) {
    case MenuItemKind::Undo:
    case MenuItemKind::Redo:
    case MenuItemKind::Cut:
    case MenuItemKind::Copy:
    case MenuItemKind::Paste:
    case MenuItemKind::SelectAll:
        return true;
    case MenuItemKind::About:
    case MenuItemKind::Services:
    case MenuItemKind::Hide:
    case MenuItemKind::HideOthers:
    case MenuItemKind::Quit:
    case MenuItemKind::CloseWindow:
    case MenuItemKind::FullScreen:
    case MenuItemKind::Minimize:
    case MenuItemKind::Zoom:
    case MenuItemKind::Separator:
        return false;
    }
    return false;
}

PageFirstKeys::PageFirstKeys(Platform& platform, AwaitPage await_page)
    : platform_(platform), await_page_(std::move(await_page))
{
}

KeyStep PageFirstKeys::on_press(const KeyPress& press, KeyFocus focus, PageState page)
{
    if (handed_back_ == press) return KeyStep::Drop;
    const auto back = std::ranges::find(offered_, press, &Offered::press);
    if (back != offered_.end()) {
        // The engine answers in order: the presses before this one were
        // answered, and taken, since none of them came back.
        const bool late = !back->unanswered;
        // With presses 1, 2 and 3 open, the return of 2 removes 1 and 2 and leaves 3 as the one to
        // await.
        offered_.erase(offered_.begin(), std::next(back));
        handed_back_ = press;
        page_silent_ = false;
        await_oldest();
        return late ? KeyStep::HandedBackLate : KeyStep::HandedBack;
    }
    if (focus == KeyFocus::Elsewhere) return KeyStep::FocusFirst;
    if (page == PageState::Gone || page_silent_) return KeyStep::ShortcutsFirst;
    return KeyStep::OfferToPage;
}

void PageFirstKeys::offered(const KeyPress& press, std::function<void()> unanswered)
{
    // Numbers start at 1, so the initial 0 in awaited_ matches no press.
    const std::uint64_t number = ++next_number_;
    offered_.push_back({press, number, std::move(unanswered)});
    platform_.post_to_main_after(kKeyAnswerBound, [self = std::weak_ptr(self_), number] {
        if (const auto routing = self.lock()) (*routing)->expire(number);
    });
    await_oldest();
}

void PageFirstKeys::expire(std::uint64_t number)
{
    const auto open = std::ranges::find(offered_, number, &Offered::number);
    if (open == offered_.end() || !open->unanswered) return;
    // The entry stays queued with its callback emptied, so a press that still comes back is
    // recognised as late and its shortcut does not run twice.
    page_silent_ = true;
    // Last: the shortcut may end the window and this routing with it.
    std::exchange(open->unanswered, {})();
}

void PageFirstKeys::answered_up_to(std::uint64_t number)
{
    const auto after = std::ranges::find_if(offered_, [number](const Offered& open) { return open.number > number; });
    // The presses this report covers have already left the queue, so it must not clear
    // page_silent_ for a newer one.
    if (after == offered_.begin()) return;
    offered_.erase(offered_.begin(), after);
    page_silent_ = false;
    await_oldest();
}

void PageFirstKeys::await_oldest()
{
    // One question for each oldest press: 2 and 3, offered while 1 is awaited, ask nothing until 1
    // has left.
    if (offered_.empty() || offered_.front().number == awaited_) return;
    awaited_ = offered_.front().number;
    await_page_([self = std::weak_ptr(self_), number = awaited_] {
        if (const auto routing = self.lock()) (*routing)->answered_up_to(number);
    });
}

} // namespace norvak::shell
