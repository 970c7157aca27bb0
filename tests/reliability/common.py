"""What the reliability scripts share: the end-to-end harness pointed at the
reliability build, process-tree memory, main-loop lateness from the loop
probe, and figures printed and kept for the report.

Every figure is printed as "figure: <name> = <value> <unit>" and, when
NORVAK_RELIABILITY_FIGURES names a file, appended to it as a JSON line.
"""

import json
import os
import sys
import threading
import time
from pathlib import Path

TESTS = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(TESTS / "e2e"))

import harness  # noqa: E402

SHORT = "--short" in sys.argv
LOOP_PROBE = harness.CONFIG["loop_probe"]
PORTAL = Path(__file__).parent / "portal"
REFUSED = "Command {} not allowed by ACL"
WRONG_KEY_LINE = "norvak: dropped a page invocation that carried a wrong invocation key"


def figure(name, value, unit=""):
    text = f"{value:.1f}" if isinstance(value, float) else str(value)
    print(f"figure: {name} = {text} {unit}".rstrip(), flush=True)
    target = os.environ.get("NORVAK_RELIABILITY_FIGURES")
    if target:
        with open(target, "a") as out:
            out.write(json.dumps({"name": name, "value": value, "unit": unit}) + "\n")


def process_kind(pid):
    try:
        name = Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return None
    if name.startswith("WebKitWebProces"):
        return "web"
    if name.startswith("WebKitNetworkPr"):
        return "network"
    return None


def rss_kib(pid):
    try:
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def memory(pid):
    """Resident KiB of the UI process and of its web and network processes (summed per kind)."""
    totals = {"ui": rss_kib(pid), "web": 0, "network": 0}
    for member in harness.descendants(pid):
        kind = process_kind(member)
        if kind:
            totals[kind] += rss_kib(member)
    return totals


def engine_processes(pid, kind):
    return [member for member in harness.descendants(pid) if process_kind(member) == kind]


class MemorySampler:
    """Samples the process tree's memory every 100 ms on a thread of its own."""

    def __init__(self, pid):
        self.pid = pid
        self.samples = []
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        while self.running:
            self.samples.append((time.monotonic(), memory(self.pid)))
            time.sleep(0.1)

    def peak(self, kind, since, until):
        values = [sample[kind] for at, sample in self.samples if since <= at <= until]
        return max(values, default=0)

    def stop(self):
        self.running = False
        self.thread.join()


def probe_reports(app):
    """The loop probe's reports so far: (monotonic ms, worst lateness ms) each."""
    return [tuple(map(float, line.split()[1:3])) for line in app.stderr().splitlines()
            if line.startswith("norvak-loop-probe: ")]


def loop_lateness(app, since, until):
    """The worst main-loop lateness (ms) that the loop probe reported between two monotonic times."""
    worst, covered_from = 0.0, 0.0
    for at_ms, late_ms in probe_reports(app):
        # Each report covers the time since the one before it.
        if covered_from <= until * 1000 and at_ms >= since * 1000:
            worst = max(worst, late_ms)
        covered_from = at_ms
    return worst


def lateness_until_now(app, since, timeout=30):
    """The worst main-loop lateness (ms) since a monotonic time, once the loop
    probe has reported after now: a stall still going on is counted whole."""
    now = time.monotonic()
    deadline = now + timeout
    while time.monotonic() < deadline:
        reports = probe_reports(app)
        if reports and reports[-1][0] > now * 1000:
            return loop_lateness(app, since, now)
        time.sleep(0.05)
    raise AssertionError(f"the main loop did not turn within {timeout} s")


def page(name, scenario):
    # "</" would end the page's script element early.
    return (PORTAL / name).read_text().replace("@@SCENARIO@@", json.dumps(scenario).replace("</", "<\\/"))


class ReliabilityTest(harness.PortalTest):
    """A portal test whose pages can load the shared report script and wait at a gate (each arrival reported as "at-gate")."""

    def setUp(self):
        super().setUp()
        self.portal.routes["/app/report.js"] = (200, [("Content-Type", "text/javascript")], (harness.PORTAL / "report.js").read_bytes())
        self.gate = __import__("queue").Queue()

        def wait_at_gate(_handler):
            self.portal.reports.put(("at-gate", None))
            self.gate.get(timeout=120)
            return 200, [("Content-Type", "text/plain")], b"go"

        self.portal.routes["/app/gate"] = wait_at_gate

    def start_probe(self, home=None, env=None):
        app = harness.App(home=home, env=env, binary=LOOP_PROBE)
        self.apps.append(app)
        app.wait_window()
        return app

    def assert_alive(self, app):
        self.assertIsNone(app.process.poll(), app.stderr()[-4000:])


def main():
    harness.main()
