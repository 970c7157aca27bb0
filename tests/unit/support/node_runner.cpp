/*
 * Runs Node as a child process for the tests and keeps their script files in a temporary folder. A
 * test can write a script through ScratchFolder and hand the returned path to run_node, which
 * blocks until the child ends. The folder must outlive that call, since its destructor deletes the
 * files.
 */
#include "node_runner.hpp"

#include <glib.h>

#include <cstdlib>
#include <fstream>

namespace norvak::testing {

NodeRun run_node(const std::vector<std::string>& arguments)
{
    // Holds borrowed pointers; the strings in arguments outlive the synchronous call.
    std::vector<const char*> argv{NORVAK_NODE};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    // Both streams into one, as a terminal shows them.
    const std::vector<const char*> shell{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
    std::vector<const char*> command(shell);
    command.insert(command.end(), argv.begin(), argv.end());

    NodeRun run;
    char* out = nullptr;
    int wait_status = 0;
    GError* error = nullptr;
    // On failure status keeps its initial -1 and output carries GLib's message instead.
    if (!g_spawn_sync(nullptr, const_cast<char**>(command.data()), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out,
                      nullptr, &wait_status, &error)) {
        run.output = error->message;
        g_error_free(error);
        return run;
    }
    run.output = out ? out : "";
    g_free(out);
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return run;
}

ScratchFolder::ScratchFolder()
{
    // g_mkdtemp replaces the X characters in place, so the name must be a mutable string.
    std::string name = (std::filesystem::temp_directory_path() / "norvak-node-XXXXXX").string();
    // An empty path marks failure, and the destructor then removes nothing.
    path_ = g_mkdtemp(name.data()) ? std::filesystem::path(name) : std::filesystem::path();
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchFolder::write(std::string_view name, std::string_view text) const
{
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    return file;
}

} // namespace norvak::testing
