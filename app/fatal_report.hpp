#pragma once

#include <source_location>
#include <string_view>

namespace norvak {

// Message line prefixes of the fatal start report.
inline constexpr std::string_view kStartFailurePrefix = "blad uruchomienia Norvak: ";
inline constexpr std::string_view kSetupFailurePrefix = "Failed to setup app: ";

// Names the calling thread in reports and, except for the main thread, to the
// system. On Linux the main thread's system name is the process's name, which
// stays the program's own so that process lists show "norvak".
void name_this_thread(std::string_view name);

// Writes the fatal start report to standard error and aborts: an empty line,
// the failing thread's name and id with the source position, the message
// line, and how to get a backtrace.
[[noreturn]] void report_fatal_start_failure(std::string_view message_line,
                                             std::source_location where = std::source_location::current());

} // namespace norvak
