#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace norvak::shell {

enum class ReadDecision { Allow, Deny };

// The one answer to one page's request to read the clipboard. Move-only;
// answering consumes it, and one dropped unanswered denies, so that no path
// leaves the engine waiting or allows by default.
class ClipboardReadAnswer {
public:
    using Deliver = std::function<void(ReadDecision)>;

    explicit ClipboardReadAnswer(Deliver deliver);
    ClipboardReadAnswer(ClipboardReadAnswer&& other) noexcept;
    ClipboardReadAnswer& operator=(ClipboardReadAnswer&& other) noexcept;
    ClipboardReadAnswer(const ClipboardReadAnswer&) = delete;
    ClipboardReadAnswer& operator=(const ClipboardReadAnswer&) = delete;
    ~ClipboardReadAnswer();

    void give(ReadDecision decision) &&;

private:
    Deliver deliver_;
};

// What the platform does with the "Paste" button after a happening.
enum class PasteButtonChange { None, Show, Hide };

// Input that the user made, or that another program sent in the user's name
// (an X SendEvent): the latter may dismiss the button but never presses it.
enum class InputSource { User, Synthetic };

enum class PasteKey { Return, Escape, Modifier, Other };

struct PasteKeyEvent {
    // The hardware key code and the event's time: the engine hands a key the
    // page left unhandled back as the very same event, which is not a new press.
    unsigned code = 0;
    std::uint32_t time = 0;
    PasteKey key = PasteKey::Other;
    InputSource source = InputSource::User;
};

// Lets a page read the clipboard only when the user says so for that one
// read: a request waits while the platform shows a "Paste" button; pressing
// it, or pressing Return while it shows, allows; Escape, any other key, a
// click elsewhere, the page navigating or going away, and dropping the gate
// deny. Neither a click nor Return counts in the first kArmingDelay after
// the button showed: no one presses what they have not yet seen, so such a
// press was meant for the page (the second click of a double click, a key
// typed on), and the page may have asked just then to catch it. Return
// counts only as a new press: a key held down since before the button
// showed repeats, and the repeat must not answer a request its first press
// made the page send. The platform reports every key of the view and the
// button to it, shown or not, so that it knows which keys are held; a
// release it never learns of leaves a key held, which only makes Return
// wait for its next press. Main thread only.
class ClipboardReadGate {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kArmingDelay{500};

    // A page asks to read. With none waiting, this one waits and the button is
    // shown; one that comes while another waits is denied at once, so no
    // second button stacks up and no press answers more than one request.
    [[nodiscard]] PasteButtonChange request(ClipboardReadAnswer answer, Clock::time_point now);
    // The button was clicked with the pointer.
    [[nodiscard]] PasteButtonChange clicked(InputSource source, Clock::time_point now);
    [[nodiscard]] PasteButtonChange key_pressed(const PasteKeyEvent& event, Clock::time_point now);
    void key_released(const PasteKeyEvent& event);
    // The platform took the button away itself (Escape or a click elsewhere
    // in its own hands, the window going) or could not show it.
    void dismissed();
    // The page started another navigation or went away.
    [[nodiscard]] PasteButtonChange page_changed();

    [[nodiscard]] bool waiting() const { return waiting_.has_value(); }

private:
    [[nodiscard]] PasteButtonChange answer(ReadDecision decision);
    [[nodiscard]] PasteButtonChange allow_if_armed(Clock::time_point now);

    std::optional<ClipboardReadAnswer> waiting_;
    Clock::time_point shown_at_;
    std::set<unsigned> held_;
    std::map<unsigned, std::uint32_t> last_press_;
    std::map<unsigned, std::uint32_t> last_release_;
};

// Where the button points, in view coordinates: at the pointer while it is
// over the view, otherwise at the view's middle.
struct ViewPoint {
    int x = 0, y = 0;
};

[[nodiscard]] ViewPoint paste_button_point(std::optional<ViewPoint> pointer, int width, int height);

} // namespace norvak::shell
