/*
 * Forks a child that reports a start failure with its standard error redirected into a pipe, while
 * the parent collects the text and the wait status. Reading runs to end of file before waitpid, so
 * the child cannot stall on a full pipe.
 */
#include "app/fatal_report.hpp"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace norvak {
namespace {

TEST(FatalReport, FramesTheMessageLineAndAborts)
{
    std::array<int, 2> pipe_ends{};
    ASSERT_EQ(pipe(pipe_ends.data()), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipe_ends[1], STDERR_FILENO);
        close(pipe_ends[0]);
        report_fatal_start_failure(std::string(kStartFailurePrefix) + "menu: no menu");
    }
    // Until this write end is closed too, read below never reaches end of file, even after the
    // child is dead.
    close(pipe_ends[1]);
    std::string output;
    char buffer[512];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, n);
    close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    std::vector<std::string> lines;
    // Only text before a newline counts as a line; an unterminated tail is dropped.
    for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(output.substr(start, end - start));
    ASSERT_EQ(lines.size(), 4u) << output;
    EXPECT_EQ(lines[0], "");
    EXPECT_NE(lines[1].find("thread '"), std::string::npos);
    EXPECT_NE(lines[1].find("fatal_report_test.cpp:"), std::string::npos);
    EXPECT_EQ(lines[2], "blad uruchomienia Norvak: menu: no menu");
    EXPECT_NE(lines[3].find("backtrace"), std::string::npos);
}

} // namespace
} // namespace norvak
