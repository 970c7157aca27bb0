// The native cost of one refused invocation, per transport: parsing,
// the key check, the permission check and writing the answer.
#include "bridge/invocation_handler.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace norvak::bridge {
namespace {

// Drops the scripts it is given, so no web view is needed. DoNotOptimize keeps the compiler from
// removing the work that built the text.
class DiscardingPage final : public PageChannel {
public:
    void evaluate_script(shell::PageId, std::string script) override { benchmark::DoNotOptimize(script.data()); }
};

// Members are initialised in declaration order, and the handler's initialiser reads the key,
// bundle and commands, so it must stay last. The task runner calls each task at once on the same
// thread, which keeps that work inside the timed iteration.
struct Environment {
    InvocationKey key = *InvocationKey::generate();
    ConfigBundle bundle = *build_application_config({});
    CommandRegistry commands = CommandRegistry::create(std::make_shared<ChannelDataQueue>());
    std::shared_ptr<InvocationHandler> handler =
        InvocationHandler::create(key, bundle, commands, "main", "main", std::make_shared<DiscardingPage>(),
                                  [](std::function<void()> task) { task(); });
};

// The path decodes to "plugin:window|start_dragging", the command the message benchmark also
// sends, so the two transports can be compared.
void scheme_transport_refusal(benchmark::State& state)
{
    Environment environment;
    HttpHeaders headers{{"Content-Type", "application/json"},
                        {"Shell-Invoke-Key", std::string(environment.key.text())},
                        {"Origin", "https://portaal.norvak.nl"},
                        {"Shell-Callback", "3141592653"},
                        {"Shell-Error", "2718281828"}};
    std::string body = R"({"label":"main","value":[1,2,3]})";
    for (auto _ : state) {
        // The request is moved into the handler, so each iteration needs a new one. Copying the
        // headers and the body bytes is therefore part of the measured time.
        HttpRequest request{"POST", "ipc://localhost/plugin%3Awindow%7Cstart_dragging", headers, {}};
        environment.handler->handle_scheme_request(
            {std::move(request), shell::RequestBody::of(Bytes(body.begin(), body.end())),
             shell::SchemeResponder([](auto response) { benchmark::DoNotOptimize(response); }), 1});
    }
}
BENCHMARK(scheme_transport_refusal);

void message_channel_refusal(benchmark::State& state)
{
    Environment environment;
    // The key is joined in without JSON escaping, which requires its text to hold no quotes or
    // backslashes. The message is built once, outside the timed loop.
    std::string message = R"({"cmd":"plugin:window|start_dragging","callback":3141592653,"error":2718281828,)"
                          R"("payload":{"label":"main","value":[1,2,3]},"options":{"headers":{}},)"
                          R"("__SHELL_INVOKE_KEY__":")" +
                          std::string(environment.key.text()) + "\"}";
    for (auto _ : state)
        environment.handler->handle_message({message, "https://portaal.norvak.nl/app/"});
}
BENCHMARK(message_channel_refusal);

} // namespace
} // namespace norvak::bridge

// This macro defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
