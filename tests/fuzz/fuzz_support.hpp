#pragma once

#include "bridge/invocation_handler.hpp"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace norvak::bridge::fuzz {

// A broken promise of the code under test, as a crash the fuzzer keeps.
inline void require(bool holds)
{
    if (!holds) std::abort();
}

class RecordingPage final : public PageChannel {
public:
    void evaluate_script(shell::PageId, std::string script) override
    {
        std::scoped_lock lock(mutex_);
        scripts.push_back(std::move(script));
    }
    std::mutex mutex_;
    std::vector<std::string> scripts;
};

// Fuzz input names the run's key as "KEY", so that inputs can pass the key
// check and reach the dispatch.
inline std::string with_key(std::string text, std::string_view key)
{
    for (auto at = text.find("KEY"); at != std::string::npos; at = text.find("KEY", at + key.size()))
        text.replace(at, 3, key);
    return text;
}

// One handler over the compiled-in configuration, built once per process.
struct HandlerEnvironment {
    InvocationKey key = *InvocationKey::generate();
    ConfigBundle bundle = *build_application_config({});
    std::shared_ptr<ChannelDataQueue> channel_data = std::make_shared<ChannelDataQueue>();
    CommandRegistry commands = CommandRegistry::create(channel_data);
    std::shared_ptr<RecordingPage> page = std::make_shared<RecordingPage>();
    // Work meant for a worker runs at once, so that every answer is in
    // before the input ends.
    std::shared_ptr<InvocationHandler> handler = InvocationHandler::create(key, bundle, commands, "main", "main", page,
                                                                           [](std::function<void()> task) { task(); });
};

} // namespace norvak::bridge::fuzz
