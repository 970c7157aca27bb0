#include "base_folders.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace norvak::shell::gtk {
namespace {

struct BaseFolder {
    const char* variable;
    // Where GLib looks when the variable is unset; none for the runtime
    // folder, which GLib then takes to be the cache home.
    const char* under_home;
    // What else the replacement means for the run.
    const char* consequence;
};

constexpr const char* kDataHome = "XDG_DATA_HOME";
constexpr BaseFolder kBaseFolders[] = {
    {kDataHome, ".local/share", " and keeps no website data"},
    {"XDG_CONFIG_HOME", ".config", ""},
    {"XDG_CACHE_HOME", ".cache", ""},
    {"XDG_RUNTIME_DIR", nullptr, ""},
};

// The folder a base folder variable names, by GLib's rule: the variable
// when it is set and not empty, otherwise its default below the home folder.
std::string named_folder(const BaseFolder& folder)
{
    const char* value = g_getenv(folder.variable);
    if (value && *value) return value;
    if (!folder.under_home) return {};
    return std::string(g_get_home_dir()) + "/" + folder.under_home;
}

// One stat: a folder that does not exist yet is fine, since the sandbox's
// binds skip it and whoever needs it makes it; anything but a folder is not.
int unusable_reason(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    return errno == ENOENT ? 0 : errno;
}

} // namespace

BaseFolders::BaseFolders()
{
    for (const BaseFolder& folder : kBaseFolders) {
        const std::string named = named_folder(folder);
        const int reason = named.empty() ? 0 : unusable_reason(named);
        if (reason == 0) continue;
        if (stand_in_.empty()) {
            GError* error = nullptr;
            char* made = g_dir_make_tmp("norvak-XXXXXX", &error);
            if (!made) {
                std::fprintf(
                    stderr,
                    "norvak: %s (%s) cannot be used as a folder (%s), and no temporary folder can be made (%s)\n",
                    folder.variable, named.c_str(), g_strerror(reason), error->message);
                g_error_free(error);
                return;
            }
            stand_in_ = made;
            g_free(made);
        }
        const std::string replacement = stand_in_ + "/" + folder.variable;
        // A stand-in that cannot be made is still a missing folder, which
        // the sandbox accepts.
        g_mkdir(replacement.c_str(), 0700);
        g_setenv(folder.variable, replacement.c_str(), TRUE);
        data_home_replaced_ = data_home_replaced_ || std::string_view(folder.variable) == kDataHome;
        std::fprintf(
            stderr,
            "norvak: %s (%s) cannot be used as a folder (%s); this run uses a temporary folder in its place%s\n",
            folder.variable, named.c_str(), g_strerror(reason), folder.consequence);
    }
}

BaseFolders::~BaseFolders()
{
    if (stand_in_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(stand_in_, ignored);
}

} // namespace norvak::shell::gtk
