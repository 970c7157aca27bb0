/*
 * Pins the values the application configuration is built with, so that a change to the identity,
 * security defaults, main window or package description shows up as a failure. Each configuration
 * test builds its own bundle and stops early if that fails. The last test stands apart: it forks a
 * child that reports a fatal start failure, and the parent checks both the text on standard error
 * and the way the child died.
 */
#include "app/config.hpp"
#include "app/fatal_report.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace norvak {
namespace {

TEST(ApplicationConfig, HoldsThisSystemsValues)
{
    auto bundle = build_application_config({});
    ASSERT_TRUE(bundle) << bundle.error().render();
    const ApplicationConfig& config = bundle->config;

    EXPECT_EQ(config.product_name, "Norvak");
    EXPECT_EQ(config.version, "1.8.0");
    EXPECT_EQ(config.identifier, "bv.norvak.werknemersapp");
    EXPECT_TRUE(std::holds_alternative<FrontendDirectory>(config.build.frontend_source));
    // std::get throws when the variant holds another type, so a wrong source ends the test here.
    EXPECT_EQ(std::get<FrontendDirectory>(config.build.frontend_source).path, "../dist");

    EXPECT_FALSE(config.security.content_security_policy);
    EXPECT_FALSE(config.security.response_headers);
    EXPECT_FALSE(config.security.freeze_object_prototype);
    EXPECT_TRUE(std::holds_alternative<BrownfieldPattern>(config.security.pattern));
    EXPECT_TRUE(config.security.capabilities.empty());
    EXPECT_FALSE(config.security.file_serving.enabled);
    EXPECT_FALSE(config.app.global_api);
    EXPECT_FALSE(config.packaging.copyright);
    EXPECT_FALSE(config.packaging.publisher);
    EXPECT_EQ(config.packaging.minimum_macos_version, "10.13");
}

TEST(ApplicationConfig, DefinesTheOneMainWindow)
{
    auto bundle = build_application_config({});
    ASSERT_TRUE(bundle);
    // Must be an ASSERT: front() on an empty list is undefined.
    ASSERT_EQ(bundle->config.windows.size(), 1u);
    const WindowDefinition& window = bundle->config.windows.front();

    EXPECT_EQ(window.label, "main");
    EXPECT_TRUE(window.create);
    EXPECT_EQ(window.title, "Norvak - werknemersapp");
    EXPECT_EQ(window.width, 480.0);
    EXPECT_EQ(window.height, 900.0);
    EXPECT_EQ(window.min_width, 360.0);
    EXPECT_EQ(window.min_height, 600.0);
    EXPECT_FALSE(window.max_width);
    EXPECT_FALSE(window.max_height);
    // The flags are joined into one expression, so a failure tells that one of them changed but
    // not which.
    EXPECT_TRUE(window.resizable && window.closable && window.minimizable && window.maximizable);
    EXPECT_TRUE(window.decorations && window.visible && window.focus && window.drag_drop_enabled);
    EXPECT_FALSE(window.center || window.x || window.y || window.incognito || window.zoom_hotkeys_enabled);
    EXPECT_FALSE(window.user_agent || window.proxy_url || window.devtools);
    EXPECT_TRUE(window.allow_link_preview && window.general_autofill_enabled);

    ASSERT_TRUE(std::holds_alternative<ExternalUrl>(window.url));
    const Url& url = std::get<ExternalUrl>(window.url).url;
    // Either scheme passes and the host is not checked; the path is the fixed part.
    EXPECT_TRUE(url.scheme() == "https" || url.scheme() == "http");
    EXPECT_EQ(url.path(), "/app/");
}

TEST(ApplicationConfig, DescribesThePackage)
{
    auto bundle = build_application_config({});
    ASSERT_TRUE(bundle);
    const PackageDescription& package = bundle->package;
    EXPECT_EQ(package.name, "Norvak");
    // Name and version are held by both the package and the configuration; comparing the two
    // catches a change made to only one.
    EXPECT_EQ(package.name, bundle->config.product_name);
    EXPECT_EQ(package.version.to_string(), "1.8.0");
    EXPECT_EQ(package.version.to_string(), bundle->config.version);
    EXPECT_TRUE(package.version.pre_release.empty() && package.version.build_metadata.empty());
    EXPECT_EQ(package.authors, "");
    EXPECT_EQ(package.description, "Norvak bv werknemersapp (desktop)");
    EXPECT_EQ(package.package_name, "norvak");
}

TEST(ApplicationConfig, CarriesTheWindowIconInPlace)
{
    auto first = build_application_config({});
    auto second = build_application_config({});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->default_window_icon.width, 32u);
    EXPECT_EQ(first->default_window_icon.height, 32u);
    EXPECT_EQ(first->default_window_icon.rgba.size(), 4096u);
    // Equal addresses show that both builds refer to one set of pixels.
    EXPECT_EQ(first->default_window_icon.rgba.data(), second->default_window_icon.rgba.data());
}

// The report is written by a child that aborts; the parent reads its stderr.
TEST(FatalReport, FramesTheMessageLineAndAborts)
{
    std::array<int, 2> pipe_ends{};
    ASSERT_EQ(pipe(pipe_ends.data()), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // From here the child's standard error goes into the pipe. The report is expected to end
        // the process, so the child does not go on into the parent's code.
        dup2(pipe_ends[1], STDERR_FILENO);
        close(pipe_ends[0]);
        report_fatal_start_failure(std::string(kStartFailurePrefix) + "menu: no menu");
    }
    // The parent's own write end has to be closed, or read() would never see the end of the stream
    // after the child dies.
    close(pipe_ends[1]);
    std::string output;
    char buffer[512];
    // The pipe is emptied before waitpid(): a child writing more than the pipe holds would block
    // while the parent waited for it.
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, n);
    close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    // WTERMSIG has a meaning only for a child killed by a signal, so WIFSIGNALED is tested first.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    std::vector<std::string> lines;
    // Only text ended by a newline counts as a line: "\na\nb" gives "" and "a", and the "b" is
    // dropped.
    for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(output.substr(start, end - start));
    ASSERT_EQ(lines.size(), 4u) << output;
    EXPECT_EQ(lines[0], "");
    EXPECT_NE(lines[1].find("thread '"), std::string::npos);
    // The reported location is the caller's, which is this test file.
    EXPECT_NE(lines[1].find("config_test.cpp:"), std::string::npos);
    EXPECT_EQ(lines[2], "blad uruchomienia Norvak: menu: no menu");
    EXPECT_NE(lines[3].find("backtrace"), std::string::npos);
}

} // namespace
} // namespace norvak
