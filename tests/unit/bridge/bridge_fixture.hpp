#pragma once

#include "bridge/invocation_handler.hpp"

#include "config/config.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace norvak::bridge::testing {

// Records every script the handler evaluates and the page it is for, from
// whichever thread.
class RecordingPage final : public PageChannel {
public:
    void evaluate_script(shell::PageId page, std::string script) override
    {
        std::scoped_lock lock(mutex_);
        scripts_.push_back(std::move(script));
        pages_.push_back(page);
    }
    std::vector<std::string> scripts()
    {
        std::scoped_lock lock(mutex_);
        return scripts_;
    }
    std::vector<shell::PageId> pages()
    {
        std::scoped_lock lock(mutex_);
        return pages_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> scripts_;
    std::vector<shell::PageId> pages_;
};

// What a scheme request ended with: nothing yet, a drop, or a response;
// and whether its body was read.
struct SchemeOutcome {
    int deliveries = 0;
    std::optional<HttpResponse> response;
    bool body_read = false;
};

// "test|echo" answers with its arguments, raw bytes as bytes; "test|later"
// answers the same from another thread; "test|bad_text" answers with a
// string that is not UTF-8; "test|drop" lets its answer go unanswered.
class TestCommandSet final : public CommandSet {
public:
    explicit TestCommandSet(std::string name = "test") : name_(std::move(name)) {}
    ~TestCommandSet() override { join_workers(); }

    void join_workers() const
    {
        for (auto& worker : workers_)
            worker.join();
        workers_.clear();
    }

    [[nodiscard]] std::string_view name() const override { return name_; }
    bool handle(std::string_view command, InvocationRequest& request, ResultCallback& respond) const override
    {
        seen_commands.emplace_back(command);
        auto echo = [](InvocationBody body) -> InvocationResult {
            if (auto* bytes = std::get_if<Bytes>(&body)) return SucceededWithBytes{std::move(*bytes)};
            return Succeeded{std::move(std::get<nlohmann::json>(body))};
        };
        if (command == "echo" || command == "listen") {
            std::move(respond).respond(echo(std::move(request.body)));
        } else if (command == "later") {
            workers_.emplace_back([respond = std::move(respond), body = std::move(request.body), echo]() mutable {
                std::move(respond).respond(echo(std::move(body)));
            });
        } else if (command == "drop") {
            [[maybe_unused]] ResultCallback dropped = std::move(respond);
        } else if (command == "bad_text") {
            std::move(respond).respond(Succeeded{nlohmann::json(std::string("\xff"))});
        } else {
            return false;
        }
        return true;
    }

    mutable std::vector<std::string> seen_commands;

private:
    std::string name_;
    mutable std::vector<std::thread> workers_;
};

inline constexpr std::string_view kPortalOrigin = "https://portaal.norvak.nl";
inline constexpr std::string_view kPortalPage = "https://portaal.norvak.nl/app/";

inline GrantEntry entry_for(OriginKind kind, std::vector<std::string> windows, std::vector<std::string> webviews = {},
                            std::string url_pattern = {})
{
    GrantEntry entry;
    entry.origin_kind = kind;
    entry.url_pattern = std::move(url_pattern);
    entry.window_patterns = std::move(windows);
    entry.webview_patterns = std::move(webviews);
    return entry;
}

// A grant that lets both the portal and the local origin in window "main"
// reach the test set, a set nobody registered and a window command without
// a native side.
inline PermissionGrant test_grant()
{
    PermissionGrant grant;
    for (std::string command :
         {"plugin:test|echo", "plugin:test|echo|extra", "plugin:test|later", "plugin:test|bad_text", "plugin:test|drop",
          "plugin:test|nothing", "plugin:nosuchset|x", "plugin:window|start_dragging", "plugin:event|listen"}) {
        grant.allow[command] = {entry_for(OriginKind::Remote, {"main"}, {}, std::string(kPortalOrigin) + "/*"),
                                entry_for(OriginKind::Local, {"main"})};
    }
    return grant;
}

enum class Grant { ThisSystem, Test };

// One web view's handler over the compiled-in configuration, with either
// this system's grant or the test grant.
class BridgeFixture : public ::testing::Test {
protected:
    explicit BridgeFixture(Grant grant = Grant::ThisSystem)
    {
        if (grant == Grant::Test) bundle_.grant = test_grant();
        commands_.add(test_set_);
    }

    HttpHeaders valid_headers(std::string_view content_type = "application/json") const
    {
        return {{"Content-Type", std::string(content_type)},
                {"Shell-Invoke-Key", std::string(key_.text())},
                {"Origin", std::string(kPortalOrigin)},
                {"Shell-Callback", "11"},
                {"Shell-Error", "22"}};
    }

    // Posts the request, its body readable as the platform's is, from page
    // `page`; later answers arrive in the shared outcome.
    std::shared_ptr<SchemeOutcome> post_later(HttpRequest request, shell::PageId page = 1)
    {
        auto outcome = std::make_shared<SchemeOutcome>();
        shell::RequestBody body([outcome, bytes = std::move(request.body)](shell::RequestBody::Done done) mutable {
            outcome->body_read = true;
            done(std::move(bytes));
        });
        handler_->handle_scheme_request({std::move(request), std::move(body),
                                         shell::SchemeResponder([outcome](auto response) {
                                             ++outcome->deliveries;
                                             outcome->response = std::move(response);
                                         }),
                                         page});
        return outcome;
    }
    // Posts the request and runs what it sent to a worker.
    SchemeOutcome post(HttpRequest request)
    {
        auto outcome = post_later(std::move(request));
        run_offloaded();
        return *outcome;
    }

    std::string message(std::string_view cmd, std::string payload = "{}", std::string extra = {}) const
    {
        return R"({"cmd":)" + nlohmann::json(cmd).dump() + R"(,"callback":11,"error":22,"payload":)" + payload + extra +
               R"(,"__SHELL_INVOKE_KEY__":")" + std::string(key_.text()) + "\"}";
    }

    InvocationKey key_ = *InvocationKey::generate();
    ConfigBundle bundle_ = *build_application_config({});
    std::shared_ptr<ChannelDataQueue> channel_data_ = std::make_shared<ChannelDataQueue>();
    CommandRegistry commands_ = CommandRegistry::create(channel_data_);
    std::shared_ptr<TestCommandSet> test_set_ = std::make_shared<TestCommandSet>();
    std::shared_ptr<RecordingPage> page_ = std::make_shared<RecordingPage>();
    // Work meant for a worker waits here until a test runs it.
    std::vector<std::function<void()>> offloaded_;
    std::shared_ptr<InvocationHandler> handler_ =
        InvocationHandler::create(key_, bundle_, commands_, "main", "main", page_,
                                  [this](std::function<void()> task) { offloaded_.push_back(std::move(task)); });

    // Runs what went to the worker; returns how many tasks ran.
    std::size_t run_offloaded()
    {
        auto tasks = std::exchange(offloaded_, {});
        for (auto& task : tasks)
            task();
        return tasks.size();
    }
};

} // namespace norvak::bridge::testing
