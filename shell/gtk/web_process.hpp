#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace norvak::shell::gtk {

// Runs `then` once the page has handled every message sent to it before
// this call, keys and questions included: the engine hands the page its
// messages in order, and this sends one more. The flag is false when the
// page could not run it, having no process left; while the page hangs,
// `then` waits.
void when_page_has_answered(WebKitWebView* view, std::function<void(bool ran)> then);

} // namespace norvak::shell::gtk
