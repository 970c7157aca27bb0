/*
 * Settles clipboard read requests through a gate that keeps at most one pending answer. request
 * stores the answer and the time; clicks and new Return presses go through allow_if_armed, while
 * denials go straight to the private answer method, which empties the slot before calling out. An
 * empty function marks a ClipboardReadAnswer as spent, so its destructor stays silent.
 */
#include "clipboard_read.hpp"

#include <utility>

namespace norvak::shell {

ClipboardReadAnswer::ClipboardReadAnswer(Deliver deliver) : deliver_(std::move(deliver)) {}

// A moved-from std::function may still hold its target, so the source is emptied explicitly;
// otherwise both objects could deliver.
ClipboardReadAnswer::ClipboardReadAnswer(ClipboardReadAnswer&& other) noexcept
    : deliver_(std::exchange(other.deliver_, nullptr))
{
}

ClipboardReadAnswer& ClipboardReadAnswer::operator=(ClipboardReadAnswer&& other) noexcept
{
    if (this != &other) {
        // The answer about to be overwritten is still owed to its request, so it is denied first.
        if (deliver_) std::exchange(deliver_, nullptr)(ReadDecision::Deny);
        deliver_ = std::exchange(other.deliver_, nullptr);
    }
    return *this;
}

ClipboardReadAnswer::~ClipboardReadAnswer()
{
    if (deliver_) deliver_(ReadDecision::Deny);
}

void ClipboardReadAnswer::give(ReadDecision decision) &&
{
    if (deliver_) std::exchange(deliver_, nullptr)(decision);
}

PasteButtonChange ClipboardReadGate::request(ClipboardReadAnswer answer, Clock::time_point now)
{
    if (waiting_) {
        std::move(answer).give(ReadDecision::Deny);
        return PasteButtonChange::None;
    }
    waiting_.emplace(std::move(answer));
    shown_at_ = now;
    return PasteButtonChange::Show;
}

PasteButtonChange ClipboardReadGate::answer(ReadDecision decision)
{
    if (!waiting_) return PasteButtonChange::None;
    // Taken out first: whatever the answer sets off finds nothing waiting.
    ClipboardReadAnswer taken = std::move(*waiting_);
    waiting_.reset();
    std::move(taken).give(decision);
    return PasteButtonChange::Hide;
}

PasteButtonChange ClipboardReadGate::allow_if_armed(Clock::time_point now)
{
    // With the button shown at 1000 ms, a press at 1499 does nothing and one at 1500 allows.
    return now - shown_at_ >= kArmingDelay ? answer(ReadDecision::Allow) : PasteButtonChange::None;
}

PasteButtonChange ClipboardReadGate::clicked(InputSource source, Clock::time_point now)
{
    return source == InputSource::User ? allow_if_armed(now) : PasteButtonChange::None;
}

PasteButtonChange ClipboardReadGate::key_pressed(const PasteKeyEvent& event, Clock::time_point now)
{
    // A sent key says nothing about the keyboard: it may dismiss, no more.
    if (event.source == InputSource::Synthetic)
        return event.key == PasteKey::Escape || event.key == PasteKey::Other ? answer(ReadDecision::Deny)
                                                                             : PasteButtonChange::None;
    // The same code with the same time is the same event coming round again, so it must neither
    // answer nor count as a press.
    if (auto last = last_press_.find(event.code); last != last_press_.end() && last->second == event.time)
        return PasteButtonChange::None;
    last_press_[event.code] = event.time;
    // insert reports false for a key already held, which is how a repeat differs from a new press.
    const bool new_press = held_.insert(event.code).second;
    switch (event.key) {
    case PasteKey::Return:
        return new_press ? allow_if_armed(now) : PasteButtonChange::None;
    case PasteKey::Modifier:
        return PasteButtonChange::None;
    case PasteKey::Escape:
    case PasteKey::Other:
        return answer(ReadDecision::Deny);
    }
    return PasteButtonChange::None;
}

void ClipboardReadGate::key_released(const PasteKeyEvent& event)
{
    if (event.source == InputSource::Synthetic) return;
    // Without this test, an old release handed back after a new press would mark the key as up,
    // and its next repeat would pass for a new press.
    if (auto last = last_release_.find(event.code); last != last_release_.end() && last->second == event.time) return;
    last_release_[event.code] = event.time;
    held_.erase(event.code);
}

void ClipboardReadGate::dismissed()
{
    (void)answer(ReadDecision::Deny);
}

PasteButtonChange ClipboardReadGate::page_changed()
{
    return answer(ReadDecision::Deny);
}

ViewPoint paste_button_point(std::optional<ViewPoint> pointer, int width, int height)
{
    // The far edges lie outside: in a view 800 wide, x = 799 is kept, while x = 800 gives the
    // middle, 400.
    if (pointer && pointer->x >= 0 && pointer->y >= 0 && pointer->x < width && pointer->y < height) return *pointer;
    return {width / 2, height / 2};
}

} // namespace norvak::shell
