#pragma once

#include "base/http.hpp"

#include <functional>
#include <utility>

namespace norvak::shell {

// The body of a custom-scheme request, read only when asked for. The engine
// can crash while it hands over a body a page built from a Blob, so a body
// is read only for a request its handler has admitted; one that is dropped
// unread is never touched. Move-only; main thread only.
class RequestBody {
public:
    // Receives the body, at most kMaxRequestBodyBytes + 1 bytes of it, on
    // the main thread: in the call to read() or in a later turn of the loop.
    using Done = std::move_only_function<void(Bytes)>;
    using Reader = std::move_only_function<void(Done)>;

    // A request without a body.
    RequestBody() = default;
    explicit RequestBody(Reader reader) : reader_(std::move(reader)) {}
    // A body that is already in memory.
    [[nodiscard]] static RequestBody of(Bytes bytes);

    void read(Done done) &&;

private:
    Reader reader_;
};

} // namespace norvak::shell
