// The program as it ships, with one addition for the reliability suite: a
// 10 ms main-loop timer that measures how late it fires. Ten times a second
// it writes "norvak-loop-probe: <monotonic ms> <worst lateness ms>" to
// standard error, so a test can see every stall of the UI main loop from
// outside, and when it happened to a tenth of a second.
// Test code only; never installed.

#include "app/application.hpp"

#include <glib.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr gint64 kTickMicroseconds = 10'000;
constexpr gint64 kReportMicroseconds = 100'000;

struct LoopProbe {
    gint64 last_tick = g_get_monotonic_time();
    gint64 last_report = last_tick;
    gint64 worst_late = 0;
};

gboolean tick(gpointer data)
{
    auto* probe = static_cast<LoopProbe*>(data);
    const gint64 now = g_get_monotonic_time();
    probe->worst_late = std::max(probe->worst_late, now - probe->last_tick - kTickMicroseconds);
    probe->last_tick = now;
    if (now - probe->last_report >= kReportMicroseconds) {
        std::fprintf(stderr, "norvak-loop-probe: %lld %.1f\n", static_cast<long long>(now / 1000),
                     static_cast<double>(probe->worst_late) / 1000.0);
        probe->last_report = now;
        probe->worst_late = 0;
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

int main()
{
    static LoopProbe probe;
    norvak::ApplicationVariant variant;
    variant.before_run = [](norvak::shell::Shell&, norvak::bridge::EventRegistry&) {
        probe = LoopProbe{};
        g_timeout_add(static_cast<guint>(kTickMicroseconds / 1000), tick, &probe);
    };
    return norvak::run_application(variant);
}
