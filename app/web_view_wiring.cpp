#include "web_view_wiring.hpp"

#include "assets/local_origin.hpp"
#include "base/local_schemes.hpp"
#include "bridge/invocation_handler.hpp"

namespace norvak {
namespace {

// Scripts for a page reach it through the evaluator, on the main thread, and
// only while its web view exists.
class ShellPageChannel final : public bridge::PageChannel {
public:
    ShellPageChannel(shell::PageEvaluator& pages, std::string label) : pages_(pages), label_(std::move(label)) {}
    void evaluate_script(shell::PageId page, std::string script) override
    {
        pages_.evaluate(label_, page, std::move(script));
    }

private:
    shell::PageEvaluator& pages_;
    std::string label_;
};

// What one web view's handlers share; lives as long as the web view.
struct WebViewState {
    assets::LocalOrigin local_origin;
    std::shared_ptr<bridge::InvocationHandler> invocations;
};

// A local-origin request and its responder on their way to a worker.
struct PendingRequest {
    HttpRequest head;
    shell::SchemeResponder responder;
};

} // namespace

WebViewWiring::WebViewWiring(const ConfigBundle& config, const InvocationKey& key, const bridge::RunScripts& scripts,
                             const bridge::CommandRegistry& commands, shell::PageEvaluator& pages,
                             shell::Platform& platform)
    : config_(config), key_(key), scripts_(scripts), commands_(commands), pages_(pages), platform_(platform)
{
}

Result<shell::WiredWebView> WebViewWiring::attach(const WindowDefinition& window, const std::string& label)
{
    shell::Platform& platform = platform_;
    const std::string origin = assets::web_view_origin(window.url);

    auto state = std::make_shared<WebViewState>(WebViewState{
        assets::LocalOrigin{config_.assets, origin, &config_.config.security},
        bridge::InvocationHandler::create(
            key_, config_, commands_, window.label, label, std::make_shared<ShellPageChannel>(pages_, label),
            [&platform](std::function<void()> task) { platform.post_to_worker(std::move(task)); }),
    });

    shell::WiredWebView wired{.attachments = {}, .state = state};
    shell::WebViewAttachments& attachments = wired.attachments;
    attachments.user_scripts = bridge::web_view_scripts(scripts_, config_, window, label);
    attachments.isolated_scripts = {scripts_.message_relay};
    // The local origin's answers never depend on a body, so none is read.
    attachments.schemes.push_back(
        {std::string(kLocalScheme), [state, &platform](shell::SchemeCall call) {
             // Local files are decompressed on a worker, never on the main
             // thread. The unread body stays here: it belongs to the engine,
             // and is released on the main thread.
             auto job =
                 std::make_shared<PendingRequest>(PendingRequest{std::move(call.head), std::move(call.responder)});
             platform.post_to_worker([state, job] {
                 std::move(job->responder).respond(assets::answer_local_request(state->local_origin, job->head));
             });
         }});
    // Answers may therefore complete in any order, as pages expect.
    attachments.schemes.push_back({std::string(kInvocationScheme), [state](shell::SchemeCall call) {
                                       state->invocations->handle_scheme_request(std::move(call));
                                   }});
    attachments.on_message = [state](shell::PageMessage message) {
        state->invocations->handle_message(std::move(message));
    };
    // Camera and microphone only for the portal and the local origin: the
    // portal may navigate anywhere, and a linked site gets no capture grant.
    attachments.media_capture_origins = {origin, std::string(kLocalOrigin)};
    return wired;
}

} // namespace norvak
