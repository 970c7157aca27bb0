#pragma once

// The one way the unit tests run Node, which checks page scripts and runs
// them in fake pages, and serves as the URL Standard's oracle.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace norvak::testing {

struct NodeRun {
    // Node's exit status; -1 when it could not be started.
    int status = -1;
    // What it wrote to standard output and standard error, in order.
    std::string output;
};

// Runs node with the arguments, passed as they are: nothing is quoted or
// parsed by a shell.
[[nodiscard]] NodeRun run_node(const std::vector<std::string>& arguments);

// A private folder for script files, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes the text into a file of that name in the folder; returns its path.
    std::filesystem::path write(std::string_view name, std::string_view text) const;

private:
    std::filesystem::path path_;
};

} // namespace norvak::testing
