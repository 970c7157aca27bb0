#pragma once

namespace norvak::shell::gtk {

// The script world of the shell's own scripts, which neither page scripts
// nor frames can reach: its DOM bindings are its own, so a page cannot
// change what they report.
inline constexpr const char* kShellWorld = "norvak-shell";

} // namespace norvak::shell::gtk
