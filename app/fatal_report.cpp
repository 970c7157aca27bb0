#include "fatal_report.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace norvak {

void report_fatal_start_failure(std::string_view message_line, std::source_location where)
{
    std::array<char, 16> thread_name{};
    if (pthread_getname_np(pthread_self(), thread_name.data(), thread_name.size()) != 0) thread_name[0] = '\0';

    std::string report = "\nthread '" + std::string(thread_name.data()) + "' (" + std::to_string(gettid()) +
                         ") failed at " + where.file_name() + ":" + std::to_string(where.line()) + ":" +
                         std::to_string(where.column()) + ":\n" + std::string(message_line) +
                         "\nnote: run the program under gdb (gdb -ex run --args norvak) to get a backtrace\n";
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
    std::abort();
}

} // namespace norvak
