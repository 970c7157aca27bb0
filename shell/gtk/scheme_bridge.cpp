#include "scheme_bridge.hpp"

#include "main_thread.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

namespace norvak::shell::gtk {
namespace {

// Room for the headers an engine's request usually has, so that copying
// them rarely grows the list.
constexpr std::size_t kUsualHeaderCount = 16;

using RequestRef = std::unique_ptr<WebKitURISchemeRequest, void (*)(gpointer)>;

RequestRef hold(WebKitURISchemeRequest* request)
{
    return RequestRef(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), g_object_unref);
}

// Whether the text, read no further than the limit, fits within `room`,
// which it then shrinks by its length.
bool fits(const char* text, std::size_t& room)
{
    const std::size_t length = strnlen(text, room + 1);
    if (length > room) return false;
    room -= length;
    return true;
}

// The request's headers, or none when their names and values hold more
// than kMaxRequestHeaderBytes in all; measured before anything is copied.
std::optional<HttpHeaders> request_headers(WebKitURISchemeRequest* request)
{
    HttpHeaders headers;
    SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request);
    if (!soup) return headers;
    std::size_t room = kMaxRequestHeaderBytes;
    SoupMessageHeadersIter iter;
    const char* name = nullptr;
    const char* value = nullptr;
    soup_message_headers_iter_init(&iter, soup);
    while (soup_message_headers_iter_next(&iter, &name, &value))
        if (!fits(name, room) || !fits(value, room)) return std::nullopt;
    headers.reserve(kUsualHeaderCount);
    soup_message_headers_iter_init(&iter, soup);
    while (soup_message_headers_iter_next(&iter, &name, &value))
        headers.append(name, value);
    return headers;
}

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

// Takes the body from the engine: the first slice at once, the rest later.
void read_body(WebKitURISchemeRequest* request, RequestBody::Done done)
{
    StreamRef stream(webkit_uri_scheme_request_get_http_body(request), g_object_unref);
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

void finish(WebKitURISchemeRequest* request, std::optional<HttpResponse> response)
{
    if (!response) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, "refused");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GBytes* bytes = g_bytes_new(response->body.data(), response->body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* answer =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(response->body.size()));
    webkit_uri_scheme_response_set_status(answer, response->status, nullptr);

    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const HttpHeader& header : response->headers.entries())
        soup_message_headers_append(headers, header.name.c_str(), header.value.c_str());
    // The content type must be in the headers too: fetch() reads it from there.
    if (auto type = response->headers.find("Content-Type"))
        webkit_uri_scheme_response_set_content_type(answer, std::string(*type).c_str());
    webkit_uri_scheme_response_set_http_headers(answer, headers);

    webkit_uri_scheme_request_finish_with_response(request, answer);
    g_object_unref(answer);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

SchemeResponder responder_for(WebKitURISchemeRequest* request)
{
    g_object_ref(request);
    return SchemeResponder([request](std::optional<HttpResponse> response) {
        // Finishing a request the engine has already given up is harmless;
        // our reference keeps the object valid until then. An answer made on
        // the main thread, inside the engine's callback or later, is finished
        // at once; one from a worker travels to the main thread first.
        if (g_main_context_is_owner(g_main_context_default())) {
            finish(request, std::move(response));
            g_object_unref(request);
            return;
        }
        post_to_main_context([request, response = std::move(response)]() mutable {
            finish(request, std::move(response));
            g_object_unref(request);
        });
    });
}

} // namespace

void dispatch_scheme_request(WebKitURISchemeRequest* request, const SchemeHandler& handler, PageId page)
{
    SchemeResponder responder = responder_for(request);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    std::size_t room = kMaxRequestUrlBytes;
    std::optional<HttpHeaders> headers = uri && fits(uri, room) ? request_headers(request) : std::nullopt;
    if (!headers) return std::move(responder).drop();

    HttpRequest head{webkit_uri_scheme_request_get_http_method(request) ?: "GET", uri, std::move(*headers), {}};
    RequestBody body([request = hold(request)](RequestBody::Done done) { read_body(request.get(), std::move(done)); });
    handler(SchemeCall{std::move(head), std::move(body), std::move(responder), page});
}

} // namespace norvak::shell::gtk
