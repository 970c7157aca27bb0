#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norvak::shell {

// The dialogs a page's script can ask for.
enum class ScriptDialogKind { Alert, Confirm, Prompt, BeforeUnload };

// How the shell's own dialog answers a page.
struct ShellDialogForm {
    // Cancel beside OK: a confirm declined, a prompt without text.
    bool can_decline = false;
    // A line of text to edit, filled with the page's default.
    bool asks_text = false;
    // The shell's own question in place of the page's message, or null.
    const char* question = nullptr;
    const char* accept_label = "_OK";
    const char* decline_label = "_Cancel";
};

// Whether the page may be left: the shell asks in its own words, since the
// page's text there is not meant to be shown.
inline constexpr const char* kLeaveQuestion = "Leave this page? Changes you made may not be saved.";

// Every page dialog is the shell's own: the engine draws its dialogs inside
// the view, where a screen reader finds nothing of them, since the page's
// process that answers for the view's contents waits on the dialog. A
// before-unload question is a confirm whose decline, the safe answer given
// also when the dialog is closed unanswered, keeps the page.
[[nodiscard]] ShellDialogForm shell_dialog_form(ScriptDialogKind kind);

// The title of the shell's dialog. The engine does not say which frame
// asked, so the title names no host: a frame of another origin could
// otherwise speak as the portal.
inline constexpr const char* kScriptDialogTitle = "Message from a web page";

// A message as the shell's dialog shows it.
struct ShownMessage {
    std::string text;
    // The bytes at the end of the message that were not shown.
    std::size_t left_out = 0;
};

// Longest line the dialog lays out. The view lays each line out whole, at a
// cost that grows faster than its length (one line of 100 kB held the loop
// 0.2 s, of 1 MB five), so a longer paragraph is broken after its last space
// within the bound, or at the bound, much as wrapping would break it.
inline constexpr std::size_t kShownLineBytes = 4000;
// Most of a message the dialog holds. The view stores and measures it all
// before its first frame, some 9 ms a megabyte (8 MB: 70 ms); past this, the
// dialog shows the start and says how much it left out.
inline constexpr std::size_t kShownMessageBytes = std::size_t{4} * 1024 * 1024;

// The message whole when it fits, long paragraphs broken into lines; past
// kShownMessageBytes its start, followed by a line saying how much was left out.
[[nodiscard]] ShownMessage shown_message(std::string_view message);

} // namespace norvak::shell
