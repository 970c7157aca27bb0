#pragma once

#include "shell/menu.hpp"
#include "shell/platform.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace norvak::shell {

// How long a page has to answer a key press it was offered; after that the
// press counts as one the page left alone, and its shortcut runs. Half a
// second: the web's own measure of responsiveness calls a page whose answer
// to input takes longer poor, and it leaves the other half of the second
// the user waits at most for the shortcut's own action and the loop.
inline constexpr std::chrono::milliseconds kKeyAnswerBound{500};

// A key press as the window sees it: the engine hands back the very press
// it was offered, so equal presses are one press.
struct KeyPress {
    std::uint32_t time = 0;
    std::uint32_t keyval = 0;
    std::uint32_t keycode = 0;

    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// Where the window's focus is when a press arrives.
enum class KeyFocus { Page, Elsewhere };
// What the engine says of the page: whether its web process runs and responds.
enum class PageState { Answers, Gone };

// What the window does with a press.
enum class KeyStep {
    // A new press for a page that answers: offer it to the page; if the
    // page takes it, report offered(), otherwise run the shortcuts now.
    OfferToPage,
    // The focus widget first, then the shortcuts; nothing comes back.
    FocusFirst,
    // The shortcuts first, then the page, which is not awaited: its web
    // process has gone, hangs, or left a press unanswered.
    ShortcutsFirst,
    // The page handed back a press in time: the view sees it once more,
    // then the shortcuts run.
    HandedBack,
    // The page handed back a press after its bound: the view sees it once
    // more and nothing else runs, since the bound decided already.
    HandedBackLate,
    // A press handed back already comes yet again: dropped, so that no key
    // goes round between the window and the engine.
    Drop,
};

// Whether the item's action goes to the page (the editing commands). The
// engine delivers such a command after the keys before it, so it cannot act
// sooner than the page answers, and the page may act on the key itself.
[[nodiscard]] bool acts_in_page(MenuItemKind kind);

// The page-first routing of one window's key presses: a page that answers
// keeps the first claim on every press, and a press it has not answered
// within kKeyAnswerBound is its shortcuts' own, once. Main thread only.
class PageFirstKeys {
public:
    // Runs `then` once the page has answered every press offered before the
    // call, or once it no longer can; perhaps never while the page hangs.
    using AwaitPage = std::function<void(std::function<void()> then)>;

    PageFirstKeys(Platform& platform, AwaitPage await_page);

    [[nodiscard]] KeyStep on_press(const KeyPress& press, KeyFocus focus, PageState page);
    // The page took the press of an OfferToPage step. `unanswered` runs once
    // if the page neither hands the press back nor answers it within the
    // bound; it never runs once the press is handed back.
    void offered(const KeyPress& press, std::function<void()> unanswered);

private:
    struct Offered {
        KeyPress press;
        std::uint64_t number = 0;
        // Empty once the bound has passed: the press is settled.
        std::function<void()> unanswered;
    };

    void expire(std::uint64_t number);
    // The page has answered every press up to this one.
    void answered_up_to(std::uint64_t number);
    // Asks the page to report when it has answered the oldest open press.
    void await_oldest();

    Platform& platform_;
    AwaitPage await_page_;
    // The presses the page took, oldest first; the engine answers in this order.
    std::deque<Offered> offered_;
    std::uint64_t next_number_ = 0;
    // The oldest press the page was last asked to report on.
    std::uint64_t awaited_ = 0;
    std::optional<KeyPress> handed_back_;
    // A press went unanswered and the page has answered nothing since.
    bool page_silent_ = false;
    // Lets a bound or an answer that outlives this routing do nothing.
    std::shared_ptr<PageFirstKeys*> self_ = std::make_shared<PageFirstKeys*>(this);
};

} // namespace norvak::shell
