#include "invocation_handler.hpp"

#include "app/utf8.hpp"
#include "dispatch.hpp"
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

} // namespace

InvocationHandler::InvocationHandler(const InvocationKey& key, const ConfigBundle& bundle,
                                     const CommandRegistry& commands, std::string window_label,
                                     std::string webview_label, std::shared_ptr<PageChannel> page)
    : key_(key), bundle_(bundle), commands_(commands), window_label_(std::move(window_label)),
      webview_label_(std::move(webview_label)), page_(std::move(page))
{
}

void InvocationHandler::handle_scheme_request(shell::HttpRequest http, shell::SchemeResponder responder) const
{
    if (http.method == "OPTIONS") return std::move(responder).respond(preflight_answer());
    if (http.method != "POST") return std::move(responder).respond(method_not_allowed_answer());

    auto request = parse_scheme_request(std::move(http));
    if (!request) return std::move(responder).respond(request_error_answer(request.error().message));
    if (!admits(*request)) return std::move(responder).drop();

    dispatch(dispatch_context(), std::move(*request),
             [responder = std::move(responder)](InvocationResult result) mutable {
                 std::move(responder).respond(result_answer(result));
             });
}

void InvocationHandler::handle_message(shell::PageMessage message) const
{
    const auto& [body, frame_url, too_large] = message;
    if (!too_large && (!body || !is_valid_utf8(*body))) return;
    if (frame_url && !is_valid_utf8(*frame_url)) return;
    Result<Url> origin_url = frame_url ? Url::parse(*frame_url) : fail("url", "no frame URL");
    if (!origin_url) {
        diagnose("norvak: ignored an invocation message from a frame without a usable URL\n");
        return;
    }

    if (too_large) return page_->evaluate_script(console_error_script(message_too_large().message));
    auto request = parse_invocation_message(*body, std::move(*origin_url));
    if (!request) return page_->evaluate_script(console_error_script(request.error().message));
    if (!admits(*request)) return;

    CallbackId success_id = request->success_id;
    CallbackId failure_id = request->failure_id;
    dispatch(dispatch_context(), std::move(*request), [page = page_, success_id, failure_id](InvocationResult result) {
        page->evaluate_script(run_callback_script(success_id, failure_id, result));
    });
}

bool InvocationHandler::admits(const InvocationRequest& request) const
{
    if (key_.matches(request.key)) return true;
    diagnose("norvak: dropped a page invocation that carried a wrong invocation key\n");
    return false;
}

DispatchContext InvocationHandler::dispatch_context() const
{
    return DispatchContext{bundle_.grant, commands_, window_label_, webview_label_};
}

} // namespace norvak::bridge
