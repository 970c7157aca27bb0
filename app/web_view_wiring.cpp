#include "web_view_wiring.hpp"

#include "assets/local_origin.hpp"
#include "bridge/invocation_handler.hpp"

namespace norvak {
namespace {

// Scripts for a page reach it through the shell, on the main thread, and
// only while its web view exists.
class ShellPageChannel final : public bridge::PageChannel {
public:
    ShellPageChannel(shell::Shell& shell, std::string label) : shell_(shell), label_(std::move(label)) {}
    void evaluate_script(std::string script) override { shell_.evaluate_in_web_view(label_, std::move(script)); }

private:
    shell::Shell& shell_;
    std::string label_;
};

// What one web view's handlers share; lives as long as the web view.
struct WebViewState {
    assets::LocalOrigin local_origin;
    bridge::InvocationHandler invocations;
};

// Invocations up to this size are handled where they arrive, on the main
// thread, which costs a few microseconds; larger ones are parsed on a worker
// so that no page can hold up the main loop with a big payload.
constexpr std::size_t kInlineInvocationBytes = 64 * 1024;

// A request and its responder on their way to a worker.
struct PendingRequest {
    shell::HttpRequest request;
    shell::SchemeResponder responder;
};

} // namespace

WebViewWiring::WebViewWiring(const ConfigBundle& config, const InvocationKey& key, const bridge::RunScripts& scripts,
                             const bridge::CommandRegistry& commands)
    : config_(config), key_(key), scripts_(scripts), commands_(commands)
{
}

Result<shell::WebViewAttachments> WebViewWiring::attach(const WindowDefinition& window, const std::string& label)
{
    if (!shell_) return fail("webview", "the web view wiring is not bound to a shell");
    shell::Shell& shell = *shell_;
    const std::string origin = assets::web_view_origin(window.url);

    auto state = std::make_shared<WebViewState>(WebViewState{
        assets::LocalOrigin{config_.assets, origin, &config_.config.security},
        bridge::InvocationHandler(key_, config_, commands_, window.label, label,
                                  std::make_shared<ShellPageChannel>(shell, label)),
    });

    shell::WebViewAttachments attachments;
    attachments.user_scripts = bridge::web_view_scripts(scripts_, config_, window, label);
    attachments.isolated_scripts = {scripts_.message_relay};
    attachments.schemes.push_back(
        {std::string(kLocalScheme), [state, &shell](shell::HttpRequest request, shell::SchemeResponder responder) {
             // Local files are decompressed on a worker, never on the main thread.
             auto job = std::make_shared<PendingRequest>(PendingRequest{std::move(request), std::move(responder)});
             shell.platform().post_to_worker([state, job] {
                 std::move(job->responder).respond(assets::answer_local_request(state->local_origin, job->request));
             });
         }});
    // Answers may therefore complete in any order, as pages expect.
    attachments.schemes.push_back(
        {std::string(kInvocationScheme), [state, &shell](shell::HttpRequest request, shell::SchemeResponder responder) {
             if (request.body.size() <= kInlineInvocationBytes) {
                 state->invocations.handle_scheme_request(std::move(request), std::move(responder));
                 return;
             }
             auto job = std::make_shared<PendingRequest>(PendingRequest{std::move(request), std::move(responder)});
             shell.platform().post_to_worker([state, job] {
                 state->invocations.handle_scheme_request(std::move(job->request), std::move(job->responder));
             });
         }});
    attachments.on_message = [state, &shell](shell::PageMessage message) {
        if (!message.body || message.body->size() <= kInlineInvocationBytes) {
            state->invocations.handle_message(std::move(message));
            return;
        }
        shell.platform().post_to_worker(
            [state, message = std::move(message)]() mutable { state->invocations.handle_message(std::move(message)); });
    };
    // Camera and microphone only for the portal and the local origin: the
    // portal may navigate anywhere, and a linked site gets no capture grant.
    attachments.media_capture_origins = {origin, std::string(kLocalScheme) + "://" + std::string(kLocalHost)};
    attachments.state = state;
    return attachments;
}

} // namespace norvak
