#pragma once

#include "base/error.hpp"
#include "shell/platform.hpp"

#include <span>
#include <string>
#include <string_view>

namespace norvak::shell {

// What the engine asks its host on a page's behalf, beyond the questions
// that have modules of their own (dialogs, select lists, clipboard reads).
enum class PageRequest {
    // Following a link or a script's location change, in any frame.
    Navigate,
    // Using a response the engine can show.
    ShowResponse,
    // Using a response it cannot show: the default renders its bytes as text
    // over the page, or saves them as a download.
    UnshowableResponse,
    // A download the page started.
    Download,
    // window.print and its like.
    Print,
};

enum class RequestAnswer { Allow, Refuse };

// Every navigation is allowed; no download, no print dialog (printing is a
// bridge command), and no response the engine cannot show, so the page
// stays on screen. (A new window has no view to open in: the GTK side makes
// none.)
[[nodiscard]] RequestAnswer answer_request(PageRequest request);

// Why a load failed, as far as the shell tells them apart.
enum class LoadFailure {
    // A link the engine cannot open: mailto:, tel:, an unknown scheme.
    CannotShow,
    // A response the shell refused (see PageRequest::UnshowableResponse).
    RefusedResponse,
    Other,
};

// Whether the page on screen stays instead of the engine's error page.
[[nodiscard]] bool keeps_page(LoadFailure failure);

// The permission requests the engine passes to its host.
enum class PermissionKind { ClipboardRead, MediaCapture, Other };

enum class PermissionAnswer {
    // The user decides, through the shell's Paste button.
    AskUser,
    Allow,
    Deny,
    // Left to the engine, which refuses.
    EngineDefault,
};

// Camera and microphone only for the page on screen at `page_url`, whose
// origin must be one of `media_origins`: the request names no origin, and a
// cross-origin frame in the page may ask only when the page lets it.
[[nodiscard]] PermissionAnswer answer_permission(PermissionKind kind, std::span<const std::string> media_origins,
                                                 std::string_view page_url);

// Why the page's web process ended.
enum class ProcessEnd { MemoryLimit, EndedByShell, Crashed };

// The one line the shell writes when the page goes blank: nothing is
// reloaded, and this is also how a sandbox that cannot start shows.
[[nodiscard]] std::string process_end_line(ProcessEnd end);

// The schemes a web view may register: RFC 3986 syntax, none the engine
// keeps for itself, each once. The error names the first one refused.
[[nodiscard]] Result<void> check_scheme_registrations(std::span<const SchemeRegistration> schemes);

} // namespace norvak::shell
