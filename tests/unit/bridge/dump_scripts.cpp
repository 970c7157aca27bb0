// Writes the page scripts of one web view, in injection order, as 01.js to
// 10.js into the given directory, and the invocation key as key.txt. The key
// comes from a fixed byte sequence, so every run writes the same files. The
// names the scripts share with native code go into wire_names.json, so that
// the scripts' tests use the native side's names, not copies of them.

#include "base/local_schemes.hpp"
#include "bridge/page_scripts.hpp"
#include "shell/page_message.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>

namespace {

bool counting_entropy(std::span<std::byte> buffer)
{
    for (std::size_t index = 0; index < buffer.size(); ++index)
        buffer[index] = std::byte(index * 17 + 3);
    return true;
}

bool write_file(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace norvak;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    const auto key = InvocationKey::generate(counting_entropy);
    if (!key) {
        std::fprintf(stderr, "%s\n", key.error().render().c_str());
        return 1;
    }
    ConfigBundle bundle;
    WindowDefinition window;
    window.label = "main";
    // With zoom on, the tenth script is written too.
    window.zoom_hotkeys_enabled = true;
    bundle.config.windows.push_back(window);

    const auto channel = InvocationKey::generate([](std::span<std::byte> buffer) {
        for (std::size_t index = 0; index < buffer.size(); ++index)
            buffer[index] = std::byte(index * 29 + 101);
        return true;
    });
    if (!channel) return 1;
    const bridge::RunScripts run = bridge::assemble_run_scripts(*key, *channel, bundle);
    const std::vector<std::string> scripts = bridge::web_view_scripts(run, bundle, window, "main");

    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);
    bool written = write_file(directory / "key.txt", key->text());
    written = write_file(directory / "relay.js", run.message_relay) && written;
    const nlohmann::json wire_names = {{"invocationScheme", kInvocationScheme},
                                       {"messageHandler", shell::kMessageHandlerName}};
    written = write_file(directory / "wire_names.json", wire_names.dump()) && written;
    for (std::size_t index = 0; index < scripts.size(); ++index) {
        const std::string number = std::to_string(index + 1);
        const std::string name = (number.size() < 2 ? "0" : "") + number + ".js";
        written = write_file(directory / name, scripts[index]) && written;
    }
    if (!written) {
        std::fprintf(stderr, "cannot write into %s\n", directory.c_str());
        return 1;
    }
    return 0;
}
