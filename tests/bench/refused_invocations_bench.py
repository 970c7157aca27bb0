"""What 100,000 refused invocations cost, beside the bare engine answering
a constant from a scheme handler.

The program's page calls `plugin:app|version`, which the portal's grant
refuses, in batches of 1,000 at once; the floor program's page sends the
same requests (a POST with the bridge's headers and a JSON body) to its
constant-answer scheme, in the same batches. Around the run the portal
reads the UI process's CPU time (all its threads) and the web process's
PSS; then, the page having dropped every promise, it reads the web
process's PSS every two seconds for a while, as the engine collects. It
prints wall time, UI CPU per call and the web process's memory before,
right after and at the end, each program's rounds alternating, with the
floor's ratios. Figures, never a test. Run it through
tests/bench/run_refused_invocations_bench.sh, which provides the display.
"""

import os
import statistics
import time
from pathlib import Path

import startup_bench

ROUNDS = int(os.environ.get("NORVAK_BENCH_ROUNDS", "3"))
BATCHES = int(os.environ.get("NORVAK_REFUSED_BATCHES", "100"))
BATCH = 1000
# How long the web process is watched after the run, for the engine to collect.
COLLECT_SECONDS = int(os.environ.get("NORVAK_REFUSED_COLLECT", "30"))
# Far more than a run takes; a run still going then has calls that never settled.
TIMEOUT_SECONDS = 180

PAGE = """<!doctype html><title>refused invocations</title><body><script>
const headers = {'Content-Type': 'application/json', 'Shell-Callback': '1', 'Shell-Error': '2',
                 'Shell-Invoke-Key': '01234567890123456789'};
const calls = {
  program: () => window.__SHELL_INTERNALS__.invoke('plugin:app|version').catch((e) => e),
  floor: () => fetch('floor://localhost/plugin%%3Aapp%%7Cversion', {method: 'POST', headers, body: '{}'})
    .then((r) => r.json()),
};
addEventListener('load', () => setTimeout(async () => {
  const call = calls['%(side)s'];
  await fetch('/mark/before');
  const started = performance.now();
  let answered = 0;
  for (let batch = 0; batch < %(batches)d; batch++) {
    const results = await Promise.all(Array.from({length: %(batch)d}, call));
    answered += results.length;
    fetch('/progress?' + answered);
  }
  const wall = performance.now() - started;
  await fetch('/mark/after');
  fetch('/report/%(report)s', {method: 'POST', body: JSON.stringify({wall, answered})});
}, 1000));
</script>"""


def process_cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def process_wakeups(pid):
    """Context switches of all the process's live threads, voluntary and involuntary."""
    total = 0
    for task in Path(f"/proc/{pid}/task").glob("*"):
        try:
            status = (task / "status").read_text()
        except OSError:
            continue
        total += sum(int(line.split()[1]) for line in status.splitlines() if "ctxt_switches" in line)
    return total


def pss_mib(pid):
    for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
        if line.startswith("Pss:"):
            return int(line.split()[1]) / 1024
    return 0.0


def run(program, side, portal, harness):
    report = f"refused-{time.monotonic_ns()}"
    portal.page("/app/", PAGE % {"side": side, "batches": BATCHES, "batch": BATCH, "report": report})
    marks = {}

    def web_process():
        return next(pid for pid in harness.descendants(process.pid) if harness.process_name(pid) == "WebKitWebProces")

    def mark(request):
        name = request.path.rsplit("/", 1)[1]
        marks[name] = (process_wakeups(process.pid), process_cpu_seconds(process.pid), pss_mib(web_process()))
        return 200, [("Content-Type", "text/plain"), ("Access-Control-Allow-Origin", "*")], b""

    def progress(request):
        marks["progress"] = int(request.path.split("?")[1])
        return 200, [("Access-Control-Allow-Origin", "*")], b""

    with startup_bench.running(program) as process:
        for name in ("before", "after"):
            portal.routes[f"/mark/{name}"] = mark
        portal.routes["/progress"] = progress
        try:
            seen = portal.wait_report(report, timeout=TIMEOUT_SECONDS)
        except AssertionError:
            # A batch whose calls did not all settle never ends.
            return {"unsettled": marks.get("progress", 0)}
        settled = []
        for _ in range(COLLECT_SECONDS // 2):
            time.sleep(2)
            settled.append(pss_mib(web_process()))
        (wakeups_before, cpu_before, pss_before), (wakeups_after, cpu_after, pss_after) = marks["before"], marks["after"]
        return {"wall": seen["wall"] / 1000, "answered": seen["answered"], "ui_cpu": cpu_after - cpu_before,
                "ui_wakeups": wakeups_after - wakeups_before,
                "pss_before": pss_before, "pss_after": pss_after, "pss_end": settled[-1], "pss_min": min(settled)}


def main():
    harness, portal = startup_bench.built_portal()
    build = startup_bench.BUILD
    floor = [str(build / "tests" / "bench" / "floor_program"), f"http://127.0.0.1:{startup_bench.PORT}/app/"]
    sides = [
        (startup_bench.Program("program", [str(build / "norvak")]), "program"),
        (startup_bench.Program("bare engine window", floor), "floor"),
        (startup_bench.Program("bare engine window, the program's variables", floor,
                               startup_bench.cpu_drawing_variables()), "floor"),
    ]
    results = {}
    machine = startup_bench.MachineLoad()
    try:
        for order in startup_bench.in_turns(sides, ROUNDS):
            for program, side in order:
                results.setdefault(program.name, []).append(run(program, side, portal, harness))
    finally:
        portal.close()
    calls = BATCHES * BATCH
    print(f"{ROUNDS} rounds of {calls:,} calls in batches of {BATCH:,}, {machine.describe()}; median (min–max)")
    print(f"{'':46} {'wall s':>18} {'UI CPU µs per call':>22} {'UI wakeups per call':>20} "
          f"{'web PSS MiB before':>20} {'right after':>20} "
          f"{f'after {COLLECT_SECONDS} s':>20} {'lowest':>20}")
    for name, samples in results.items():
        stuck = [s["unsettled"] for s in samples if "unsettled" in s]
        samples = [s for s in samples if "unsettled" not in s]
        if stuck:
            print(f"{name:46} {len(stuck)} runs stopped with a batch unsettled after "
                  f"{', '.join(f'{n:,}' for n in stuck)} calls answered")
        if not samples:
            continue
        print(f"{name:46} {startup_bench.spread([s['wall'] for s in samples], 2):>18} "
              f"{startup_bench.spread([s['ui_cpu'] * 1e6 / calls for s in samples]):>22} "
              f"{startup_bench.spread([s['ui_wakeups'] / calls for s in samples], 2):>20} "
              + " ".join(f"{startup_bench.spread([s[key] for s in samples]):>20}"
                         for key in ("pss_before", "pss_after", "pss_end", "pss_min"))
              + ("" if all(s["answered"] == calls for s in samples) else "   (not every call answered)"))
    program = results["program"]
    for name in list(results)[1:]:
        ratios = [p["ui_cpu"] / f["ui_cpu"] for p, f in zip(program, results[name])
                  if "unsettled" not in p and "unsettled" not in f]
        print(f"program / {name}: UI CPU per call {startup_bench.spread(ratios, 2)} (goal ≤ 1.2)")
    for name, samples in results.items():
        settled = [s["pss_end"] / s["pss_before"] for s in samples if "unsettled" not in s]
        if settled:
            print(f"web process after collecting / before, {name}: {startup_bench.spread(settled, 2)}"
                  + (" (goal ≤ 1.1)" if name == "program" else ""))


if __name__ == "__main__":
    main()
