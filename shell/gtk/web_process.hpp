#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace norvak::shell::gtk {

// Starts following whether the view's web process has ended since the last
// load started; call when the view is made. Calling again changes nothing.
void watch_web_process(WebKitWebView* view);

// Whether the view's page can answer anything: its web process has not
// ended (as far as watched) and responds.
[[nodiscard]] bool web_process_answers(WebKitWebView* view);

// Runs `then` once the page has handled every message sent to it before
// this call, keys and questions included: the engine hands the page its
// messages in order, and this sends one more. The flag is false when the
// page could not run it, having no process left; while the page hangs,
// `then` waits.
void when_page_has_answered(WebKitWebView* view, std::function<void(bool ran)> then);

} // namespace norvak::shell::gtk
