#pragma once

#include "shell/scheme_call.hpp"

#include <webkit2/webkit2.h>

namespace norvak::shell::gtk {

// Hands one engine request of page `page` to the handler as a SchemeCall.
// A request whose URL or headers pass the shell's bounds is refused as a
// network error before any of it is copied. The responder holds the request
// until it answers, and finishes it on the main thread from whatever thread
// it is used on. The body is taken from the engine only when the handler
// reads it; one larger than a slice is read over later turns of the main
// loop.
void dispatch_scheme_request(WebKitURISchemeRequest* request, const SchemeHandler& handler, PageId page);

} // namespace norvak::shell::gtk
