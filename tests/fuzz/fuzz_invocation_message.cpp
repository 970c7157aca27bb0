// Input: the frame URL's line, then the message text. Whatever arrives, the
// page receives at most one script, and only of the two forms the handler
// writes.
#include "fuzz_support.hpp"

using namespace norvak;
using namespace norvak::bridge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::HandlerEnvironment environment;
    std::string input = fuzz::with_key(std::string(reinterpret_cast<const char*>(data), size), environment.key.text());
    std::size_t line_end = input.find('\n');
    std::optional<std::string> frame_url;
    std::string body = input;
    if (line_end != std::string::npos) {
        frame_url = input.substr(0, line_end);
        body = input.substr(line_end + 1);
    }

    environment.page->scripts.clear();
    environment.handler->handle_message({std::move(body), std::move(frame_url)});
    const auto& scripts = environment.page->scripts;
    fuzz::require(scripts.size() <= 1);
    for (const std::string& script : scripts) {
        // An answer, or one guarded by the mark of the document that asked.
        bool answer = script.starts_with("window.__SHELL_INTERNALS__.runCallback(") ||
                      script.starts_with("if (window.__SHELL_INTERNALS__.__SHELL_PAGE__ === \"");
        bool console = script.starts_with("console.error(\"");
        fuzz::require(answer || console);
        if (console)
            for (unsigned char c : script)
                fuzz::require(c >= 0x20 && c < 0x7f);
        fuzz::require(script.find("\u2028") == std::string::npos && script.find("\u2029") == std::string::npos);
    }
    return 0;
}
