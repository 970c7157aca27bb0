/*
 * Keeps a label for each thread and, on a failed start, writes one report carrying that label to
 * standard error before aborting.
 */
#include "fatal_report.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace norvak {
namespace {

thread_local std::string thread_label;

} // namespace

void name_this_thread(std::string_view name)
{
    thread_label = name;
    // Process id and thread id are equal on the main thread alone. Linux takes names of at most 15
    // bytes plus the terminator, so the system gets the first 15 while reports show the full
    // label.
    if (getpid() != gettid()) pthread_setname_np(pthread_self(), thread_label.substr(0, 15).c_str());
}

void report_fatal_start_failure(std::string_view message_line, std::source_location where)
{
    std::string name = thread_label;
    // A thread that was never labelled is reported under its system name.
    if (name.empty()) {
        std::array<char, 16> system_name{};
        if (pthread_getname_np(pthread_self(), system_name.data(), system_name.size()) == 0) name = system_name.data();
    }

    std::string report = "\nthread '" + name + "' (" + std::to_string(gettid()) + ") failed at " + where.file_name() +
                         ":" + std::to_string(where.line()) + ":" + std::to_string(where.column()) + ":\n" +
                         std::string(message_line) +
                         "\nnote: run the program under gdb (gdb -ex run --args norvak) to get a backtrace\n";
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
    std::abort();
}

} // namespace norvak
