/* A 10 ms main-loop timer that measures how late it fires. Ten times a
 * second it writes "norvak-loop-probe: <monotonic ms> <worst lateness ms>" to
 * standard error, so a test can see every stall of the main loop from
 * outside, and when it happened to a tenth of a second. Shared by the
 * program's probe build and the bare engine's, so that both report alike.
 * Test code only; never installed. */
#ifndef NORVAK_LOOP_PROBE_H
#define NORVAK_LOOP_PROBE_H

#include <glib.h>
#include <stdio.h>

enum { kLoopProbeTickMs = 10, kLoopProbeReportMs = 100 };

typedef struct {
    gint64 last_tick;
    gint64 last_report;
    gint64 worst_late;
} LoopProbe;

static gboolean loop_probe_tick(gpointer data)
{
    LoopProbe* probe = (LoopProbe*)data;
    const gint64 now = g_get_monotonic_time();
    const gint64 late = now - probe->last_tick - kLoopProbeTickMs * 1000;
    if (late > probe->worst_late) probe->worst_late = late;
    probe->last_tick = now;
    if (now - probe->last_report >= kLoopProbeReportMs * 1000) {
        fprintf(stderr, "norvak-loop-probe: %lld %.1f\n", (long long)(now / 1000), (double)probe->worst_late / 1000.0);
        probe->last_report = now;
        probe->worst_late = 0;
    }
    return G_SOURCE_CONTINUE;
}

/* Starts the probe on the default main context; call it once. */
static inline void loop_probe_start(void)
{
    static LoopProbe probe;
    probe.last_tick = probe.last_report = g_get_monotonic_time();
    probe.worst_late = 0;
    g_timeout_add(kLoopProbeTickMs, loop_probe_tick, &probe);
}

#endif
