#include "scheme_bridge.hpp"

#include "body_reader.hpp"
#include "main_thread.hpp"
#include "shell/byte_budget.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <array>
#include <cstdint>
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

// The request's headers, or none when their names and values hold more
// than kMaxRequestHeaderBytes in all; measured before anything is copied.
std::optional<HttpHeaders> request_headers(WebKitURISchemeRequest* request)
{
    HttpHeaders headers;
    SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request);
    if (!soup) return headers;
    ByteBudget room(kMaxRequestHeaderBytes);
    SoupMessageHeadersIter iter;
    const char* name = nullptr;
    const char* value = nullptr;
    soup_message_headers_iter_init(&iter, soup);
    while (soup_message_headers_iter_next(&iter, &name, &value))
        if (!room.take(name) || !room.take(value)) return std::nullopt;
    headers.reserve(kUsualHeaderCount);
    soup_message_headers_iter_init(&iter, soup);
    while (soup_message_headers_iter_next(&iter, &name, &value))
        headers.append(name, value);
    return headers;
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
    ByteBudget room(kMaxRequestUrlBytes);
    std::optional<HttpHeaders> headers = uri && room.take(uri) ? request_headers(request) : std::nullopt;
    if (!headers) return std::move(responder).drop();

    HttpRequest head{webkit_uri_scheme_request_get_http_method(request) ?: "GET", uri, std::move(*headers), {}};
    RequestBody body([request = hold(request)](RequestBody::Done done) {
        read_request_body(webkit_uri_scheme_request_get_http_body(request.get()), std::move(done));
    });
    handler(SchemeCall{std::move(head), std::move(body), std::move(responder), page});
}

} // namespace norvak::shell::gtk
