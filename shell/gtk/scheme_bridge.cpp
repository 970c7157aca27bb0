#include "scheme_bridge.hpp"

#include "main_thread.hpp"

#include <libsoup/soup.h>

namespace norvak::shell::gtk {
namespace {

HttpHeaders request_headers(WebKitURISchemeRequest* request)
{
    HttpHeaders headers;
    if (SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request)) {
        soup_message_headers_foreach(
            soup,
            [](const char* name, const char* value, gpointer data) {
                static_cast<HttpHeaders*>(data)->append(name, value);
            },
            &headers);
    }
    return headers;
}

Bytes request_body(WebKitURISchemeRequest* request)
{
    Bytes body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (!stream) return body;
    // The engine hands the whole body in memory, so reading blocks for no I/O.
    // A body above the limit is cut one byte past it: the handler sees it is
    // too large, and a hostile page cannot make the main thread copy
    // unbounded data.
    constexpr std::size_t kReadLimit = kMaxRequestBodyBytes + 1;
    guint8 chunk[64 * 1024];
    while (body.size() < kReadLimit) {
        gssize read = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
        if (read <= 0) break;
        body.insert(body.end(), chunk, chunk + read);
    }
    if (body.size() > kReadLimit) body.resize(kReadLimit);
    g_object_unref(stream);
    return body;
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

} // namespace

void dispatch_scheme_request(WebKitURISchemeRequest* request, const SchemeHandler& handler)
{
    HttpRequest http{webkit_uri_scheme_request_get_http_method(request) ?: "GET",
                     webkit_uri_scheme_request_get_uri(request), request_headers(request), request_body(request)};
    g_object_ref(request);
    SchemeResponder responder([request](std::optional<HttpResponse> response) {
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
    handler(std::move(http), std::move(responder));
}

} // namespace norvak::shell::gtk
