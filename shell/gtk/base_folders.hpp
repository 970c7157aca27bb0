#pragma once

#include <string>

namespace norvak::shell::gtk {

// The XDG base folders as the engine sees them. Its web process sandbox binds
// paths below each of them, and bubblewrap refuses to start the web process
// when one of them is a plain file or lies under one: the program would stop.
class BaseFolders {
public:
    // Points each base folder variable that names something other than a
    // folder at a folder of its own inside one private temporary folder, and
    // says so on standard error, one line each. Runs before anything asks
    // GLib for a user folder, because GLib reads the variables only once.
    BaseFolders();
    // Removes the temporary folder and everything the run left in it.
    ~BaseFolders();
    BaseFolders(const BaseFolders&) = delete;
    BaseFolders& operator=(const BaseFolders&) = delete;

    // True when the data home was replaced: the run then has no folder for
    // website data, and keeps it in memory.
    [[nodiscard]] bool data_home_replaced() const { return data_home_replaced_; }

private:
    std::string stand_in_;
    bool data_home_replaced_ = false;
};

} // namespace norvak::shell::gtk
