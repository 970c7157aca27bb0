"""Load: thousands of invocations in flight over each transport.

Every invocation must be answered, each to its own callback, with its exact
refusal; the figures are the time to answer a burst, the page's 16 ms timer
lateness, the UI main loop's lateness, answers out of order, and memory
before, at the peak of and after each burst.
"""

import time

import common
from common import figure

BURSTS = [500, 2000] if common.SHORT else [5000, 20000]
SETTLE_SECONDS = 5 if common.SHORT else 10


class Load(common.ReliabilityTest):
    def run_bursts(self, transport):
        self.portal.page("/app/", common.page("load.html", {"transport": transport, "bursts": BURSTS, "timeoutMs": 120000}))
        app = self.start_probe()
        if transport == "channel":
            self.assertEqual(self.portal.wait_report("switched"), "Command plugin:webview|print not allowed by ACL")
        sampler = common.MemorySampler(app.process.pid)
        self.addCleanup(sampler.stop)
        for count in BURSTS:
            self.assertEqual(self.portal.wait_report("ready", timeout=60), count)
            time.sleep(2)
            before = common.memory(app.process.pid)
            opened = time.monotonic()
            self.gate.put("go")
            result = self.portal.wait_report("burst", timeout=180)
            finished = time.monotonic()
            time.sleep(SETTLE_SECONDS)
            after = common.memory(app.process.pid)
            name = f"load.{transport}.{count}"
            figure(f"{name}.answered", f"{result['answered']}/{count}")
            figure(f"{name}.burst_ms", float(result["ms"]), "ms")
            figure(f"{name}.answers_per_s", float(count / (result["ms"] / 1000)), "/s")
            figure(f"{name}.out_of_order", result["inversions"], "answers")
            figure(f"{name}.page_timer_worst_late", float(result["timerWorstLateMs"]), "ms")
            figure(f"{name}.ui_loop_worst_late", common.loop_lateness(app, opened, finished), "ms")
            for kind in ("ui", "web"):
                figure(f"{name}.{kind}_rss_before", before[kind] // 1024, "MiB")
                figure(f"{name}.{kind}_rss_peak", sampler.peak(kind, opened, finished) // 1024, "MiB")
                figure(f"{name}.{kind}_rss_after_{SETTLE_SECONDS}s", after[kind] // 1024, "MiB")
            # The hard promises: every one answered, each to its own callback,
            # and nothing left in the page's callback registry.
            self.assertEqual(result["answered"], count, result)
            self.assertEqual(result["own"], count, result)
            self.assertEqual(result["registry"], 0, result)
            self.assert_alive(app)
        app.close_button()
        self.assertEqual(app.wait_exit(), 0)

    def test_every_invocation_over_the_scheme_is_answered_to_its_own_callback(self):
        self.run_bursts("scheme")

    def test_every_invocation_over_the_message_channel_is_answered_to_its_own_callback(self):
        self.run_bursts("channel")


if __name__ == "__main__":
    common.main()
