#include "body_reader.hpp"

#include "main_thread.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace norvak::shell::gtk {
namespace {

// A body is read a slice at a time, the first in the engine's callback and
// each further one as queued main-thread work: the engine hands the whole
// body in memory, so a slice costs well under a millisecond, and even the
// largest body leaves the loop turning. Reading stays on the main thread:
// the engine's stream is not documented as safe to read elsewhere, and its
// asynchronous reads would fall back to a thread of GIO's.
constexpr std::size_t kBodySliceBytes = std::size_t{1} << 20;
// Most bodies are small and end within this much, read through the stack so
// that such a body takes only its own size.
constexpr std::size_t kSmallBodyBytes = std::size_t{64} * 1024;
// A body above the limit is cut one byte past it: the handler sees it is too
// large, and a hostile page cannot make the main thread copy unbounded data.
constexpr std::size_t kBodyReadLimit = kMaxRequestBodyBytes + 1;

enum class BodyRead { Done, More };

// A short read is the end of the body; so is a read that fails.
BodyRead read_up_to(GInputStream* stream, std::uint8_t* into, std::size_t wanted, gsize& read)
{
    return g_input_stream_read_all(stream, into, wanted, &read, nullptr, nullptr) && read == wanted ? BodyRead::More
                                                                                                    : BodyRead::Done;
}

BodyRead read_small_body(GInputStream* stream, Bytes& body)
{
    std::array<std::uint8_t, kSmallBodyBytes> chunk;
    gsize read = 0;
    const BodyRead state = read_up_to(stream, chunk.data(), chunk.size(), read);
    body.assign(chunk.data(), chunk.data() + read);
    return state;
}

// Appends the stream's next slice to the body, straight into its storage.
BodyRead read_body_slice(GInputStream* stream, Bytes& body)
{
    const std::size_t start = body.size();
    const std::size_t wanted = std::min(kBodySliceBytes, kBodyReadLimit - start);
    body.resize(start + wanted);
    gsize read = 0;
    const BodyRead state = read_up_to(stream, body.data() + start, wanted, read);
    body.resize(start + read);
    return body.size() < kBodyReadLimit ? state : BodyRead::Done;
}

using StreamRef = std::unique_ptr<GInputStream, void (*)(gpointer)>;

// A body whose reading goes on in later turns of the loop. The web view
// that registered the scheme may go first: whoever receives the body finds
// that out for itself.
struct PendingBody {
    StreamRef stream;
    Bytes body;
    RequestBody::Done done;
};

void read_pending_body(const std::shared_ptr<PendingBody>& pending)
{
    if (read_body_slice(pending->stream.get(), pending->body) == BodyRead::More) {
        post_to_main_context([pending] { read_pending_body(pending); });
        return;
    }
    pending->done(std::move(pending->body));
}

} // namespace

void read_request_body(GInputStream* body_stream, RequestBody::Done done)
{
    StreamRef stream(body_stream, g_object_unref);
    Bytes body;
    BodyRead state = stream ? read_small_body(stream.get(), body) : BodyRead::Done;
    if (state == BodyRead::More) {
        // Room for the largest body, so that growing never copies what was
        // read; pages not yet written to take no memory.
        body.reserve(kBodyReadLimit);
        state = read_body_slice(stream.get(), body);
    }
    // A body that ends within its first slice is handed on at once, so such
    // requests reach the handler in the order they came; larger ones may be
    // overtaken.
    if (state == BodyRead::Done) {
        done(std::move(body));
        return;
    }
    auto pending = std::make_shared<PendingBody>(PendingBody{std::move(stream), std::move(body), std::move(done)});
    post_to_main_context([pending] { read_pending_body(pending); });
}

} // namespace norvak::shell::gtk
