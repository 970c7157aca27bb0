/*
 * Runs the configuration build on a pthread whose attributes set the stack size, and hands the
 * result back through a job in the caller's frame.
 */
#include "startup_thread.hpp"

#include "fatal_report.hpp"

#include <cstring>
#include <optional>
#include <pthread.h>

namespace norvak {
namespace {

constexpr std::size_t kStackBytes = std::size_t{8} * 1024 * 1024;
constexpr const char* kThreadName = "config-builder";

// The new thread writes the result and the caller reads it only after the join, so no lock is
// needed.
struct Job {
    EmbeddedAssetTable assets;
    std::optional<ConfigBundle> result;
};

void* build(void* data)
{
    auto* job = static_cast<Job*>(data);
    name_this_thread(kThreadName);
    auto bundle = build_application_config(job->assets);
    if (!bundle) report_fatal_start_failure(std::string(kStartFailurePrefix) + bundle.error().render());
    job->result = std::move(*bundle);
    return nullptr;
}

} // namespace

Result<ConfigBundle> build_config_on_startup_thread(EmbeddedAssetTable assets)
{
    Job job{assets, std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Pthread calls return their error number instead of setting errno, so status carries the
    // first failure to strerror below.
    int status = pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_t thread{};
    if (status == 0) status = pthread_create(&thread, &attributes, build, &job);
    pthread_attr_destroy(&attributes);
    if (status != 0)
        return fail("startup thread",
                    "cannot start the configuration thread with an 8 MiB stack: " + std::string(std::strerror(status)));
    // Must come before any return once the thread runs, because it works on the local job through
    // a pointer.
    pthread_join(thread, nullptr);
    // The thread either left a result or ended the process.
    if (!job.result) return fail("startup thread", "the configuration thread ended without a configuration");
    return std::move(*job.result);
}

} // namespace norvak
