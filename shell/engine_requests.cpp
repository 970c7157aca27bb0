/*
 * Gives the shell's fixed answers to the engine and checks custom schemes before they are
 * registered, keeping no state between calls. The switches have no default label; the return after
 * each one answers for a value outside its enumeration. The scheme check joins a syntax test, the
 * list of built-in names and a search of the entries already passed.
 */
#include "engine_requests.hpp"

#include "base/http.hpp"
#include "shell/media_capture.hpp"

#include <algorithm>
#include <array>

namespace norvak::shell {
namespace {

// Plain range tests do not depend on the locale, and a negative char, such as a byte of UTF-8
// text, is simply no letter; std::isalpha would be undefined for it.
bool ascii_alpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

// RFC 3986 scheme syntax: a letter, then letters, digits, "+", "-" or ".".
bool is_valid_scheme(std::string_view scheme)
{
    // The empty test must come first, because front() on an empty view is undefined. "1app" fails
    // here, while "app+1" passes both steps.
    if (scheme.empty() || !ascii_alpha(scheme.front())) return false;
    return std::ranges::all_of(
        scheme, [](char c) { return ascii_alpha(c) || ascii_digit(c) || c == '+' || c == '-' || c == '.'; });
}

// Schemes the engine keeps for itself, in any case.
bool is_builtin_scheme(std::string_view scheme)
{
    static constexpr std::array<std::string_view, 9> kBuiltin = {"http", "https",      "file", "data", "about",
                                                                 "blob", "javascript", "ws",   "wss"};
    return std::ranges::any_of(kBuiltin,
                               [scheme](std::string_view builtin) { return equals_ignoring_case(scheme, builtin); });
}

} // namespace

RequestAnswer answer_request(PageRequest request)
{
    switch (request) {
    case PageRequest::Navigate:
    case PageRequest::ShowResponse:
        return RequestAnswer::Allow;
    case PageRequest::UnshowableResponse:
    case PageRequest::Download:
    case PageRequest::Print:
        return RequestAnswer::Refuse;
    }
    // An unknown request gets the answer that lets nothing through.
    return RequestAnswer::Refuse;
}

bool keeps_page(LoadFailure failure)
{
    switch (failure) {
    case LoadFailure::CannotShow:
    case LoadFailure::RefusedResponse:
        return true;
    case LoadFailure::Other:
        return false;
    }
    return false;
}

PermissionAnswer answer_permission(PermissionKind kind, std::span<const std::string> media_origins,
                                   std::string_view page_url)
{
    switch (kind) {
    case PermissionKind::ClipboardRead:
        return PermissionAnswer::AskUser;
    case PermissionKind::MediaCapture:
        // The origin check is left to allows_media_capture; its yes or no becomes a final answer,
        // and the user is not asked.
        return allows_media_capture(media_origins, page_url) ? PermissionAnswer::Allow : PermissionAnswer::Deny;
    case PermissionKind::Other:
        return PermissionAnswer::EngineDefault;
    }
    return PermissionAnswer::EngineDefault;
}

std::string process_end_line(ProcessEnd end)
{
    const auto why = [end] {
        switch (end) {
        case ProcessEnd::MemoryLimit:
            return "it exceeded its memory limit";
        case ProcessEnd::EndedByShell:
            return "the shell ended it";
        case ProcessEnd::Crashed:
            return "it crashed or was killed";
        }
        return "it crashed or was killed";
    };
    return std::string("norvak: the web content process ended: ") + why() + "\n";
}

Result<void> check_scheme_registrations(std::span<const SchemeRegistration> schemes)
{
    for (auto at = schemes.begin(); at != schemes.end(); ++at) {
        const std::string& scheme = at->scheme;
        // Searches only the entries before this one, so an entry never matches itself: of "app",
        // "app" the first passes and the second is refused.
        const bool taken =
            std::any_of(schemes.begin(), at, [&](const SchemeRegistration& other) { return other.scheme == scheme; });
        if (!is_valid_scheme(scheme) || is_builtin_scheme(scheme) || taken)
            return fail("webview", "Failed to register URL scheme: " + scheme +
                                       ", could be due to invalid URL scheme or the scheme is already registered.");
    }
    return {};
}

} // namespace norvak::shell
