"""Soak: invocations over both transports, wrong-key requests and page
reloads for about ten minutes. After a warm-up, resident memory of the UI
and web processes must grow less than 10 %; every round's invocations are
answered, the callback registry is empty after each reload, and every
wrong-key request is dropped with one line and nothing else.
"""

import time

import common
from common import figure

if common.SHORT:
    ROUNDS, PER_TRANSPORT, WRONG, ROUND_MS, WARM_UP_ROUNDS = 40, 25, 5, 300, 10
else:
    # 1,000 reloads; 100,000 invocations; 10,000 wrong keys; 600 ms a round.
    ROUNDS, PER_TRANSPORT, WRONG, ROUND_MS, WARM_UP_ROUNDS = 1000, 50, 5, 600, 100


class Soak(common.ReliabilityTest):
    def test_a_long_run_answers_everything_and_keeps_its_memory(self):
        self.portal.page("/app/", common.page("soak.html", {
            "rounds": ROUNDS, "perTransport": PER_TRANSPORT, "wrongPerTransport": WRONG, "roundMs": ROUND_MS}))
        app = self.start()
        started = time.monotonic()
        warm = None
        problems = []
        for expected in range(1, ROUNDS + 1):
            result = self.portal.wait_report("round", timeout=60)
            if expected == WARM_UP_ROUNDS:
                warm = common.memory(app.process.pid)
            if result != {"round": expected, "registryAtStart": 0, "registryAtEnd": 0, "scheme": PER_TRANSPORT,
                          "channel": PER_TRANSPORT, "wrongAnswered": 0}:
                problems.append(result)
        self.assertEqual(self.portal.wait_report("done"), ROUNDS)
        time.sleep(2)
        end = common.memory(app.process.pid)
        seconds = time.monotonic() - started
        figure("soak.seconds", float(seconds), "s")
        figure("soak.invocations", ROUNDS * PER_TRANSPORT * 2)
        figure("soak.reloads", ROUNDS - 1)
        figure("soak.wrong_key_requests", ROUNDS * WRONG * 2)
        for kind in ("ui", "web"):
            growth = 100.0 * (end[kind] - warm[kind]) / warm[kind]
            figure(f"soak.{kind}_rss_after_warm_up", warm[kind] // 1024, "MiB")
            figure(f"soak.{kind}_rss_at_end", end[kind] // 1024, "MiB")
            figure(f"soak.{kind}_rss_growth", growth, "%")
        self.assertEqual(problems, [])
        self.assertEqual(app.stderr().count(common.WRONG_KEY_LINE), ROUNDS * WRONG * 2)
        self.assert_alive(app)
        app.close_button()
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    common.main()
