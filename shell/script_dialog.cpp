/*
 * Decides how the shell's dialog for a page's script looks and what text it holds. The message is
 * first cut to the total bound, then split at its own newlines, and line_end picks where a
 * paragraph over the line bound is broken.
 */
#include "script_dialog.hpp"

#include "base/utf8.hpp"

#include <string>

namespace norvak::shell {
namespace {

// Where a line of the paragraph at `text` ends: after the last space within
// the bound, or at the bound itself when the paragraph has no space there.
std::size_t line_end(std::string_view text)
{
    const std::string_view reach = utf8_prefix(text, kShownLineBytes);
    if (reach.size() == text.size()) return reach.size();
    const std::size_t space = reach.find_last_of(' ');
    // The space stays on the line it ends: with the last one at index 3990, the line takes 3991
    // bytes. A space at index 0 would make a line of nothing else, so it does not count.
    return space == std::string_view::npos || space == 0 ? reach.size() : space + 1;
}

} // namespace

ShellDialogForm shell_dialog_form(ScriptDialogKind kind)
{
    switch (kind) {
    case ScriptDialogKind::Alert:
        return ShellDialogForm{};
    case ScriptDialogKind::Confirm:
        return ShellDialogForm{.can_decline = true};
    case ScriptDialogKind::Prompt:
        return ShellDialogForm{.can_decline = true, .asks_text = true};
    case ScriptDialogKind::BeforeUnload:
        return ShellDialogForm{
            .can_decline = true, .question = kLeaveQuestion, .accept_label = "_Leave", .decline_label = "_Stay"};
    }
    return ShellDialogForm{};
}

ShownMessage shown_message(std::string_view message)
{
    const std::string_view kept = utf8_prefix(message, kShownMessageBytes);
    // Counts bytes of the page's message only; the newlines added below do not change it.
    ShownMessage shown{.text = {}, .left_out = message.size() - kept.size()};
    shown.text.reserve(kept.size() + kept.size() / kShownLineBytes + 64);
    std::string_view rest = kept;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        std::string_view paragraph = rest.substr(0, newline);
        // Each cut leaves at least one byte, so no break adds an empty line.
        while (paragraph.size() > kShownLineBytes) {
            const std::size_t end = line_end(paragraph);
            shown.text.append(paragraph.substr(0, end)).push_back('\n');
            paragraph.remove_prefix(end);
        }
        shown.text.append(paragraph);
        if (newline == std::string_view::npos) break;
        shown.text.push_back('\n');
        rest.remove_prefix(newline + 1);
    }
    if (shown.left_out > 0) shown.text += "\n\n[" + std::to_string(shown.left_out) + " more bytes not shown]";
    return shown;
}

} // namespace norvak::shell
