#pragma once

#include "shell/scheme_responder.hpp"

#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

// Hands one engine request to the handler as an HttpRequest with its
// responder. The responder holds the request until it answers, and finishes
// it on the main thread from whatever thread it is used on. A body larger
// than a slice is read over later turns of the main loop first, so the
// handler may run after this returns, still on the main thread.
void dispatch_scheme_request(WebKitURISchemeRequest* request, const SchemeHandler& handler);

} // namespace norvak::shell::gtk
