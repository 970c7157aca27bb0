#pragma once

#include "base/invocation_key.hpp"
#include "bridge/command_registry.hpp"
#include "bridge/page_scripts.hpp"
#include "config/config.hpp"
#include "shell/page_evaluator.hpp"
#include "shell/shell.hpp"

namespace norvak {

// Joins the layers for each new web view: the local origin, the invocation
// scheme and message channel, and the page scripts.
class WebViewWiring {
public:
    // Everything given stays alive for the run.
    WebViewWiring(const ConfigBundle& config, const InvocationKey& key, const bridge::RunScripts& scripts,
                  const bridge::CommandRegistry& commands, shell::PageEvaluator& pages, shell::Platform& platform);

    [[nodiscard]] Result<shell::WiredWebView> attach(const WindowDefinition& window, const std::string& label);

private:
    const ConfigBundle& config_;
    const InvocationKey& key_;
    const bridge::RunScripts& scripts_;
    const bridge::CommandRegistry& commands_;
    shell::PageEvaluator& pages_;
    shell::Platform& platform_;
};

} // namespace norvak
