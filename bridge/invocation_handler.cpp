#include "invocation_handler.hpp"

#include "base/utf8.hpp"
#include "dispatch.hpp"
#include "invocation_limits.hpp"
#include "invocation_message.hpp"
#include "run_callback_script.hpp"
#include "scheme_answers.hpp"
#include "scheme_request.hpp"

#include <cstdio>

namespace norvak::bridge {
namespace {

// Diagnostics carry no page-controlled text, so a page can neither forge
// lines nor read a key back from them.
void diagnose(const char* line)
{
    std::fputs(line, stderr);
}

// Only a sender that goes round the page's relay can send such a message.
constexpr const char* kBeyondTheRelay = "norvak: dropped an invocation message beyond the relay's bounds\n";

} // namespace

std::shared_ptr<InvocationHandler> InvocationHandler::create(const InvocationKey& key, const ConfigBundle& bundle,
                                                             const CommandRegistry& commands, std::string window_label,
                                                             std::string webview_label,
                                                             std::shared_ptr<PageChannel> page, Offload offload)
{
    // Handlers have to be owned by a shared_ptr: shared_from_this() throws without one, and the
    // weak pointer taken for a body read would be empty.
    return std::shared_ptr<InvocationHandler>(new InvocationHandler(
        key, bundle, commands, std::move(window_label), std::move(webview_label), std::move(page), std::move(offload)));
}

InvocationHandler::InvocationHandler(const InvocationKey& key, const ConfigBundle& bundle,
                                     const CommandRegistry& commands, std::string window_label,
                                     std::string webview_label, std::shared_ptr<PageChannel> page, Offload offload)
    : key_(key), bundle_(bundle), commands_(commands), window_label_(std::move(window_label)),
      webview_label_(std::move(webview_label)), page_(std::move(page)), offload_(std::move(offload))
{
}

void InvocationHandler::handle_scheme_request(shell::SchemeCall call) const
{
    auto& [http, body, responder, page] = call;
    responder.fall_back_to(unanswered_answer());
    if (http.method == "OPTIONS") return std::move(responder).respond(preflight_answer());
    if (http.method != "POST") return std::move(responder).respond(method_not_allowed_answer());

    auto head = parse_scheme_head(std::move(http));
    if (!head) return std::move(responder).respond(request_error_answer(head.error().message));
    // The body is read only for a request that holds the key: the engine
    // can crash handing over a body a page made of a Blob, and only the
    // shell's own transport, which sends none, has the key.
    if (!admits(head->request.key)) return std::move(responder).drop();
    head->request.page = page;

    std::move(body).read([self = weak_from_this(), head = std::move(*head),
                          responder = std::move(responder)](Bytes bytes) mutable {
        auto handler = self.lock();
        if (!handler) return std::move(responder).respond(webview_gone_answer());
        const std::size_t size = bytes.size();
        // Shared so that a refusal below can still answer it.
        auto answer = std::make_shared<shell::SchemeResponder>(std::move(responder));
        const bool taken = handler->run(
            size, Waiting::SchemeBody, [handler, head = std::move(head), bytes = std::move(bytes), answer]() mutable {
                auto request = add_scheme_body(std::move(head), std::move(bytes));
                if (!request) return std::move(*answer).respond(request_error_answer(request.error().message));
                handler->dispatch_request(std::move(*request), ResultCallback([answer](const InvocationResult& result) {
                                              std::move(*answer).respond(result_answer(result));
                                          }));
            });
        if (!taken) std::move(*answer).respond(request_error_answer(too_many_in_flight_text()));
    });
}

void InvocationHandler::handle_message(shell::PageMessage message) const
{
    auto& [body, frame_url, page, receipt] = message;
    if (!body) return;
    if (frame_url && !is_valid_utf8(*frame_url)) return;
    Result<Url> origin_url = frame_url ? Url::parse(*frame_url) : fail("url", "no frame URL");
    if (!origin_url) {
        diagnose("norvak: ignored an invocation message from a frame without a usable URL\n");
        return;
    }

    // The relay lets no longer text through, nor more than its window.
    const std::size_t size = body->size();
    if (size > kMaxChannelMessageBytes) return diagnose(kBeyondTheRelay);
    const bool taken = run(size, Waiting::ChannelMessage,
                           [self = shared_from_this(), text = std::move(*body), origin = std::move(*origin_url), page,
                            receipt = std::move(receipt)]() mutable {
                               if (!is_valid_utf8(text)) return;
                               auto request = parse_invocation_message(text, std::move(origin));
                               if (!request) return self->refuse_message(page, request.error());
                               if (!self->admits(request->key)) return;
                               self->answer_message(page, std::move(*request));
                           });
    if (!taken) diagnose(kBeyondTheRelay);
}

void InvocationHandler::refuse_message(shell::PageId page, const MessageError& error) const
{
    if (!error.address) return page_->evaluate_script(page, console_error_script(error.text));
    const MessageAddress& address = *error.address;
    if (!admits(address.key)) return;
    page_->evaluate_script(
        page, run_callback_script(address.success_id, address.failure_id, refusal(error.text), address.page_mark));
}

void InvocationHandler::answer_message(shell::PageId page, InvocationRequest request) const
{
    // Copied out before the request is moved into the dispatch, since the answer needs them after
    // that. The callback holds the channel, not the handler, so a late answer does not need the
    // handler to exist.
    const CallbackId success_id = request.success_id;
    const CallbackId failure_id = request.failure_id;
    std::optional<std::string> mark = request.page_mark;
    request.page = page;
    dispatch_request(std::move(request), ResultCallback([channel = page_, page, success_id, failure_id,
                                                         mark = std::move(mark)](const InvocationResult& result) {
                         channel->evaluate_script(page, run_callback_script(success_id, failure_id, result, mark));
                     }));
}

bool InvocationHandler::run(std::size_t bytes, Waiting kind, std::function<void()> work) const
{
    if (bytes <= kInlineBytes) {
        work();
        return true;
    }
    std::atomic<std::size_t>* waiting = nullptr;
    std::size_t bound = 0;
    switch (kind) {
    case Waiting::SchemeBody:
        waiting = &waiting_body_bytes_;
        bound = kMaxPageBytesInFlight;
        break;
    case Waiting::ChannelMessage:
        waiting = &waiting_message_bytes_;
        bound = kChannelWindowBytes;
        break;
    }
    if (waiting->fetch_add(bytes) + bytes > bound) {
        waiting->fetch_sub(bytes);
        return false;
    }
    // The count is given back however the task ends, run or dropped; the
    // handler it belongs to lives as long.
    struct Lease {
        std::shared_ptr<const InvocationHandler> handler;
        std::atomic<std::size_t>& waiting;
        std::size_t bytes;
        ~Lease() { waiting.fetch_sub(bytes); }
    };
    offload_(
        [lease = std::make_shared<Lease>(shared_from_this(), *waiting, bytes), work = std::move(work)] { work(); });
    return true;
}

bool InvocationHandler::admits(std::string_view key) const
{
    if (key_.matches(key)) return true;
    diagnose("norvak: dropped a page invocation that carried a wrong invocation key\n");
    return false;
}

void InvocationHandler::dispatch_request(InvocationRequest request, ResultCallback respond) const
{
    // The context only borrows the grant, registry and labels; dispatch() copies the labels into
    // the request before it calls the set.
    dispatch(DispatchContext{bundle_.grant, commands_, window_label_, webview_label_}, std::move(request),
             std::move(respond));
}

} // namespace norvak::bridge
