#pragma once

#include "shell/request_body.hpp"

#include <gio/gio.h>

namespace norvak::shell::gtk {

// Reads a request body from the stream, whose reference it takes (null: no
// body), and hands it to `done` on the main thread: at once when it ends
// within its first slice, otherwise over later turns of the main loop, one
// slice per turn. A body past kMaxRequestBodyBytes is cut one byte beyond
// it, so `done` always comes, with at most kMaxRequestBodyBytes + 1 bytes.
void read_request_body(GInputStream* stream, RequestBody::Done done);

} // namespace norvak::shell::gtk
