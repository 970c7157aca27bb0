#pragma once

#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

// Starts following whether the view's web process has ended since the last
// load started; call when the view is made. Calling again changes nothing.
void watch_web_process(WebKitWebView* view);

// Whether the view's page can answer anything: its web process has not
// ended (as far as watched) and responds.
[[nodiscard]] bool web_process_answers(WebKitWebView* view);

} // namespace norvak::shell::gtk
