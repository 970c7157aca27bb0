#pragma once

#include "base/http.hpp"
#include "page_id.hpp"
#include "request_body.hpp"
#include "scheme_responder.hpp"

#include <functional>

namespace norvak::shell {

// One request of a registered custom scheme, as its handler receives it: the
// method, URL and headers, the body still unread, the one answer, and the
// page the web view showed when the request arrived.
struct SchemeCall {
    HttpRequest head;
    RequestBody body;
    SchemeResponder responder;
    PageId page = 0;
};

// Called on the main thread for every request of a registered scheme.
using SchemeHandler = std::function<void(SchemeCall)>;

} // namespace norvak::shell
