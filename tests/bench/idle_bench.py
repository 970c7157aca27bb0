"""What a page that sits on screen costs, per process, beside the bare
engine window and Chromium.

Three pages stay open while nobody touches them: a plain portal page, one
with a CSS animation (a turning spinner and a sliding progress bar) and one
whose text field holds the focus, so that only its caret blinks. For each
program the page reports its load event; after a few seconds to settle the
benchmark reads, for every process of the program's tree, the CPU time
(/proc/<pid>/stat) and the context switches of all its threads (voluntary
and involuntary, /proc/<pid>/task/*/status), which count its wakeups, over
a measured window. It prints CPU ms per second and wakeups per second for
the UI (browser) process, the web (renderer) process and the rest, as
medians with min and max of the rounds, and the program's tree over each
other's round by round. Every program runs on the same cores, the order
changing each round.

NORVAK_BENCH_VARIANTS=1 adds the program with each of the engine's ways
to draw without a GPU (startup_bench.DRAWING_VARIANTS); NORVAK_IDLE_PAGES
chooses pages, NORVAK_IDLE_ONLY keeps the program and the programs whose
name holds it. Figures, never a test. Run it through
tests/bench/run_idle_bench.sh, which provides the display.
"""

import os
import statistics
import time
from pathlib import Path

import startup_bench

ROUNDS = int(os.environ.get("NORVAK_BENCH_ROUNDS", "3"))
SETTLE_SECONDS = float(os.environ.get("NORVAK_IDLE_SETTLE", "3"))
MEASURED_SECONDS = float(os.environ.get("NORVAK_IDLE_SECONDS", "10"))
PAGES_CHOSEN = os.environ.get("NORVAK_IDLE_PAGES", "plain,animated,caret").split(",")

REPORT = """<script>
addEventListener('load', () => fetch('/report/%(report)s', {method: 'POST', body: '{}'}));
</script>"""

PLAIN = startup_bench.PAGE.split("<script>")[0]

PAGES = {
    "plain": PLAIN,
    "animated": """<!doctype html><html lang="nl"><meta charset="utf-8"><title>bench</title>
<style>
body { margin: 0; font: 15px/1.4 sans-serif; background: #f4f6f8; color: #1d2733; }
header { background: #0b5394; color: white; padding: 16px; font-size: 20px; }
.spinner { width: 48px; height: 48px; margin: 24px auto; border-radius: 50%; border: 6px solid #c9d6e3;
           border-top-color: #0b5394; animation: turn 1s linear infinite; }
.bar { height: 6px; margin: 0 24px; background: #c9d6e3; overflow: hidden; }
.bar div { width: 30%; height: 100%; background: #0b5394; animation: slide 1.5s ease-in-out infinite; }
@keyframes turn { to { transform: rotate(360deg); } }
@keyframes slide { from { transform: translateX(-100%); } to { transform: translateX(340%); } }
</style>
<header>Rooster en verlof</header><div class="spinner"></div><div class="bar"><div></div></div>
<p style="padding: 16px">Uw rooster wordt geladen.</p>""",
    "caret": """<!doctype html><html lang="nl"><meta charset="utf-8"><title>bench</title>
<style>
body { margin: 0; font: 15px/1.4 sans-serif; background: #f4f6f8; color: #1d2733; }
header { background: #0b5394; color: white; padding: 16px; font-size: 20px; }
input { margin: 16px; font: inherit; padding: 6px; width: 300px; }
</style>
<header>Rooster en verlof</header><label>Zoeken <input id="search" autofocus></label>""",
}


def task_counters(pid):
    """{tid: (CPU ticks, context switches)} for every live thread of the process."""
    counters = {}
    for task in Path(f"/proc/{pid}/task").glob("*"):
        try:
            fields = (task / "stat").read_text().rsplit(")", 1)[1].split()
            status = (task / "status").read_text()
        except OSError:
            continue
        switches = sum(int(line.split()[1]) for line in status.splitlines() if "ctxt_switches" in line)
        counters[int(task.name)] = (int(fields[11]) + int(fields[12]), switches)
    return counters


def role(pid, root, harness):
    """Which part of a program a process is: the UI process, the web process, or other."""
    if pid == root:
        return "UI"
    name = harness.process_name(pid)
    try:
        command = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")
    except OSError:
        command = []
    # Chromium rewrites its command line into one string.
    if name == "WebKitWebProces" or any(b"--type=renderer" in part for part in command):
        return "web"
    return "other"


def snapshot(root, harness):
    return {pid: task_counters(pid) for pid in [root, *harness.descendants(root)]}


def per_role(before, after, root, harness, seconds):
    """CPU ms per second and wakeups per second for each role, from two snapshots."""
    tick = 1000 / os.sysconf("SC_CLK_TCK")
    figures = {name: [0.0, 0.0] for name in ("UI", "web", "other")}
    for pid, tasks in after.items():
        earlier = before.get(pid, {})
        figure = figures[role(pid, root, harness)]
        for tid, (ticks, switches) in tasks.items():
            old_ticks, old_switches = earlier.get(tid, (0, 0))
            figure[0] += (ticks - old_ticks) * tick / seconds
            figure[1] += (switches - old_switches) / seconds
    return figures


def measure(program, page, portal, harness):
    report = f"idle-{time.monotonic_ns()}"
    portal.page("/app/", PAGES[page] + REPORT % {"report": report})
    with startup_bench.running(program) as process:
        try:
            portal.wait_report(report, timeout=60)
        except AssertionError:
            return None
        time.sleep(SETTLE_SECONDS)
        before, started = snapshot(process.pid, harness), time.monotonic()
        time.sleep(MEASURED_SECONDS)
        after, seconds = snapshot(process.pid, harness), time.monotonic() - started
        return per_role(before, after, process.pid, harness, seconds)


def candidates():
    chosen = os.environ.get("NORVAK_IDLE_ONLY")
    return [c for c in startup_bench.programs() if not chosen or c.name == "program" or chosen in c.name]


def main():
    harness, portal = startup_bench.built_portal()
    runs = candidates()
    results = {}
    machine = startup_bench.MachineLoad()
    try:
        for order in startup_bench.in_turns(runs, ROUNDS):
            for page in PAGES_CHOSEN:
                for program in order:
                    results.setdefault((page, program.name), []).append(measure(program, page, portal, harness))
    finally:
        portal.close()
    print(f"{ROUNDS} rounds, {MEASURED_SECONDS:.0f} s measured after {SETTLE_SECONDS:.0f} s to settle, "
          f"{machine.describe()}")
    print("median (min–max) of the rounds; CPU in ms per second, wakeups (context switches) per second")
    for page in PAGES_CHOSEN:
        print(f"\n{page} page")
        print(f"{'':58} {'all CPU':>20} {'all wakeups':>22} {'UI CPU':>20} {'UI wakeups':>20} "
              f"{'web CPU':>20} {'web wakeups':>20}")
        for program in runs:
            samples = [s for s in results[page, program.name] if s]
            if not samples:
                print(f"{program.name:58} no report")
                continue
            every = [[sum(s[r][k] for r in s) for s in samples] for k in (0, 1)]
            print(f"{program.name:58} {startup_bench.spread(every[0]):>20} {startup_bench.spread(every[1]):>22} "
                  f"{startup_bench.spread([s['UI'][0] for s in samples]):>20} {startup_bench.spread([s['UI'][1] for s in samples]):>20} "
                  f"{startup_bench.spread([s['web'][0] for s in samples]):>20} {startup_bench.spread([s['web'][1] for s in samples]):>20}")
        print("  the program's whole tree over each other's, round by round: median (min–max)")
        for program in runs[1:]:
            pairs = [(mine, theirs) for mine, theirs in zip(results[page, "program"], results[page, program.name])
                     if mine and theirs]
            ratios = [[sum(m[r][k] for r in m) / max(sum(t[r][k] for r in t), 1e-9) for m, t in pairs]
                      for k in (0, 1)]
            if pairs:
                print(f"  / {program.name:54} CPU {startup_bench.spread(ratios[0], 2).strip()}, wakeups {startup_bench.spread(ratios[1], 2).strip()}")

if __name__ == "__main__":
    main()
