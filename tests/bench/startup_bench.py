"""Start-up of the program next to the floor program and Chromium.

Builds the program and the floor (one window, one web view, the engine's
defaults) against the local test portal, then runs them in turns, each from
a fresh profile (cold) and once more from the profile that run left
(warm), with Debian's Chromium as an app window when it is installed. For
every run it prints, as the page sees them, the time from exec to the
page's load event and to its first frame after load (two animation frames
later); then, two seconds after that frame, the PSS of the whole process
tree, the CPU seconds the tree has used and its number of processes; and
for the program the time from Ctrl+Q to its exit. Figures, never a test.
Run it through tests/bench/run_startup_bench.sh, which provides the display.
"""

import contextlib
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("NORVAK_BENCH_BUILD", ROOT / "build" / "bench"))
PORT = int(os.environ.get("NORVAK_BENCH_PORT", "47812"))
PORTAL_URL = f"http://127.0.0.1:{PORT}/app/"
# Each round runs every program cold and then warm; figures are medians of rounds.
ROUNDS = int(os.environ.get("NORVAK_BENCH_ROUNDS", "6"))
# Every program runs on the same few cores, so that other work on the machine
# and the scheduler's placement weigh on all of them alike.
CORES = os.environ.get("NORVAK_BENCH_CORES", "1-4")
SETTLE_SECONDS = 2
TITLE = "Norvak - werknemersapp"
CHROMIUM = "Chromium --app"

# A portal page of modest size: styles, a header, a list built by its script.
PAGE = """<!doctype html><html lang="nl"><meta charset="utf-8"><title>bench</title>
<style>
body { margin: 0; font: 15px/1.4 sans-serif; background: #f4f6f8; color: #1d2733; }
header { background: #0b5394; color: white; padding: 16px; font-size: 20px; }
li { background: white; margin: 8px; padding: 12px; border-radius: 8px; box-shadow: 0 1px 3px #0003; list-style: none; }
</style>
<header>Rooster en verlof</header><ul id="list"></ul>
<script>
const list = document.getElementById('list');
for (let i = 0; i < 60; i++) {
  const item = document.createElement('li');
  item.textContent = 'Dienst ' + (i + 1) + ': maandag 08:00 tot 16:30, afdeling ' + (i %% 7 + 1);
  list.append(item);
}
addEventListener('load', () => {
  const load = Date.now();
  requestAnimationFrame(() => requestAnimationFrame(() => {
    const frame = Date.now();
    fetch('/report/%(report)s', {method: 'POST', body: JSON.stringify({load, frame})});
  }));
});
</script>"""


def build():
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(BUILD), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    f"-DNORVAK_PORTAL_URL={PORTAL_URL}"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(BUILD), "--target", "norvak", "floor_program"],
                   check=True, stdout=subprocess.DEVNULL)


def portal_harness():
    """The end-to-end harness, pointed at the benchmark's build."""
    os.environ["NORVAK_E2E_CONFIG"] = str(Path(tempfile.mkdtemp()) / "config.json")
    Path(os.environ["NORVAK_E2E_CONFIG"]).write_text(json.dumps({"binary": str(BUILD / "norvak"), "portal": PORTAL_URL}))
    sys.path.insert(0, str(ROOT / "tests" / "e2e"))
    import harness

    return harness


def tree_figures(pid, harness):
    """PSS in KiB, CPU seconds (with reaped children) and process count of the tree."""
    members = [pid, *harness.descendants(pid)]
    pss, ticks = 0, 0
    for member in members:
        try:
            for line in Path(f"/proc/{member}/smaps_rollup").read_text().splitlines():
                if line.startswith("Pss:"):
                    pss += int(line.split()[1])
            # The fields after the command name, which may hold spaces.
            fields = Path(f"/proc/{member}/stat").read_text().rsplit(")", 1)[1].split()
            ticks += sum(int(value) for value in fields[11:15])
        except OSError:
            pass
    return pss, ticks / os.sysconf("SC_CLK_TCK"), len(members)


def quit_with_ctrl_q(process, harness):
    """Milliseconds from sending Ctrl+Q to the program's exit, xdotool's own start included."""
    found = harness.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(process.pid), "--name", f"^{TITLE}$",
                        check=False).stdout.split()
    if not found:
        return None
    harness.run("xdotool", "windowactivate", "--sync", found[0], check=False)
    # From before xdotool starts: the program may be gone before it returns.
    sent = time.monotonic()
    harness.run("xdotool", "key", "ctrl+q")
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        return None
    return (time.monotonic() - sent) * 1000


# The account a program runs under when the benchmark runs as root and the
# program should run as a user would.
USER_ACCOUNT = ("nobody", "nogroup")


class Program:
    def __init__(self, name, command, env=None, quits_with_ctrl_q=False, as_user=False):
        self.name, self.command, self.env, self.quits_with_ctrl_q = name, command, env or {}, quits_with_ctrl_q
        self.as_user = as_user

    def argv(self, home):
        command = [part.format(home=home) for part in self.command]
        if not self.as_user:
            return command
        user, group = USER_ACCOUNT
        return ["setpriv", f"--reuid={user}", f"--regid={group}", "--clear-groups", "--", *command]

    def prepare(self, home):
        """Hands the profile to the account the program runs under."""
        if self.as_user:
            shutil.chown(home, *USER_ACCOUNT)


def start_pinned(program, home):
    """Starts the program on the benchmark's cores with a profile in home, in a session of its own."""
    environment = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
                       XDG_CONFIG_HOME=f"{home}/config", GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1", **program.env)
    return subprocess.Popen(["taskset", "-c", CORES, *program.argv(home)], env=environment,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)


def stop(process):
    """Ends every process of the session start_pinned began."""
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


@contextlib.contextmanager
def running(program):
    """The program started from a fresh profile; stopped and the profile removed after."""
    home = tempfile.mkdtemp(prefix="norvak-bench-")
    program.prepare(home)
    process = start_pinned(program, home)
    try:
        yield process
    finally:
        stop(process)
        shutil.rmtree(home, ignore_errors=True)


def built_portal():
    """Builds what the benchmarks run; the harness and a running test portal."""
    build()
    harness = portal_harness()
    return harness, harness.Portal()


def measure(program, home, portal, harness):
    """One start; a dict of figures, or None when the page never reported."""
    report = f"frame-{time.monotonic_ns()}"
    portal.page("/app/", PAGE % {"report": report})
    started = time.time() * 1000
    process = start_pinned(program, home)
    try:
        try:
            seen = portal.wait_report(report, timeout=60)
        except AssertionError:
            return None
        time.sleep(SETTLE_SECONDS)
        pss, cpu, processes = tree_figures(process.pid, harness)
        figures = {"load": seen["load"] - started, "frame": seen["frame"] - started, "pss": pss / 1024, "cpu": cpu,
                   "processes": processes}
        if program.quits_with_ctrl_q:
            figures["exit"] = quit_with_ctrl_q(process, harness)
        return figures
    finally:
        stop(process)


def busy_fraction(before, after):
    """The share of all cores' time the machine spent busy between two /proc/stat readings."""
    total = sum(after) - sum(before)
    idle = (after[3] + after[4]) - (before[3] + before[4])
    return (total - idle) / total if total else 0.0


def cpu_counters():
    return [int(value) for value in Path("/proc/stat").read_text().split("\n", 1)[0].split()[1:]]


class MachineLoad:
    """How busy the whole machine was from its making to its description."""

    def __init__(self):
        self.load, self.counters = os.getloadavg()[0], cpu_counters()

    def describe(self):
        busy = busy_fraction(self.counters, cpu_counters())
        return (f"every program on cores {CORES}; the machine ({os.cpu_count()} cores) was {busy:.0%} busy over the "
                f"run, load average {self.load:.1f} → {os.getloadavg()[0]:.1f}")


def in_turns(programs, rounds):
    """Each round's order of the programs: each round starts with another, so none always runs first."""
    for round_number in range(rounds):
        yield programs[round_number % len(programs):] + programs[:round_number % len(programs)]


def spread(values, digits=1):
    """Median, then min–max, of a round's figures."""
    return f"{statistics.median(values):.{digits}f} ({min(values):.{digits}f}–{max(values):.{digits}f})"


def cpu_drawing_variables():
    """The variables the program sets for itself where it paints on the CPU, read from its source."""
    source = (ROOT / "shell" / "gtk" / "gtk_platform.cpp").read_text()
    table = re.search(r"kCpuDrawingVariables\[\] = \{(.*?)\n\};", source, re.S).group(1)
    return dict(re.findall(r'\{"(\w+)", "([^"]*)"\}', table))


# The engine's ways to draw without a GPU, each a whole set of variables:
# once any of the engine's own is set the program sets none of its four.
# The engine composites only where this process can make GL contexts: with
# GTK's GL disabled it paints without compositing again.
COMPOSITED_CPU = {"WEBKIT_FORCE_COMPOSITING_MODE": "1", "WEBKIT_SKIA_ENABLE_CPU_RENDERING": "1",
                  "WEBKIT_DMABUF_RENDERER_FORCE_SHM": "1", "WEBKIT_WEB_RENDER_DEVICE_FILE": "/dev/dri/none"}
DRAWING_VARIANTS = {
    "program, composited, CPU painting, shared memory": COMPOSITED_CPU,
    "program, the same, one painting thread": {**COMPOSITED_CPU, "WEBKIT_SKIA_CPU_PAINTING_THREADS": "1"},
    "program, the same with GDK_GL=disable": {**COMPOSITED_CPU, "GDK_GL": "disable"},
    "program, its four variables and the vblank timer": {
        **cpu_drawing_variables(), "WEBKIT_FORCE_VBLANK_TIMER": "1"},
}


def programs():
    url = PORTAL_URL
    floor = str(BUILD / "tests" / "bench" / "floor_program")
    found = [
        Program("program", [str(BUILD / "norvak")], quits_with_ctrl_q=True),
        *(Program(name, [str(BUILD / "norvak")], variables, quits_with_ctrl_q=True)
          for name, variables in DRAWING_VARIANTS.items() if os.environ.get("NORVAK_BENCH_VARIANTS")),
        Program("bare engine window", [floor, url]),
        # What is left when the bare window is spared the same GL set-ups.
        Program("bare engine window, the program's variables", [floor, url], cpu_drawing_variables()),
    ]
    chromium = shutil.which("chromium")
    if chromium:
        # What a user would get: no flag that changes rendering.
        command = [chromium, f"--app={url}", "--window-size=480,900", "--user-data-dir={home}/chromium",
                   "--no-first-run", "--disable-background-networking", "--disable-component-update",
                   "--disable-sync"]
        if os.geteuid() != 0:
            found.append(Program(CHROMIUM, command))
        else:
            # Chromium runs as root only without its sandbox, which spares it the
            # sandbox's start-up that every user's Chromium has (the program keeps
            # its web process's sandbox). So it runs as a user does, and once more
            # as root beside it. The user's Chromium cannot use root's session bus.
            found.append(Program(CHROMIUM, command, {"DBUS_SESSION_BUS_ADDRESS": "disabled:"}, as_user=True))
            found.append(Program(f"{CHROMIUM}, as root without its sandbox", [*command, "--no-sandbox"]))
    return found


def median(samples, key):
    values = [s[key] for s in samples if s and s.get(key) is not None]
    return statistics.median(values) if values else None


def show(value, unit, digits=0):
    return "—" if value is None else f"{value:.{digits}f} {unit}"


def main():
    build()
    harness = portal_harness()
    portal = harness.Portal()
    runs = programs()
    results = {program.name: {"cold": [], "warm": []} for program in runs}
    load_before, counters_before = os.getloadavg()[0], cpu_counters()
    try:
        for round_number in range(ROUNDS):
            # Each round starts with another program, so none always runs first.
            order = runs[round_number % len(runs):] + runs[:round_number % len(runs)]
            homes = {program.name: tempfile.mkdtemp(prefix="norvak-bench-") for program in order}
            for program in order:
                program.prepare(homes[program.name])
            for kind in ("cold", "warm"):
                for program in order:
                    results[program.name][kind].append(measure(program, homes[program.name], portal, harness))
            for home in homes.values():
                shutil.rmtree(home, ignore_errors=True)
    finally:
        portal.close()
    busy = busy_fraction(counters_before, cpu_counters())

    print(f"medians of {ROUNDS} rounds, each program cold then warm, on cores {CORES}; the machine "
          f"({os.cpu_count()} cores) was {busy:.0%} busy over the run, load average "
          f"{load_before:.1f} → {os.getloadavg()[0]:.1f}")
    print(f"{'':50} {'load cold / warm':>20} {'first frame cold / warm':>24} {'PSS cold / warm':>20} "
          f"{'CPU cold / warm':>18} {'processes':>9} {'Ctrl+Q to exit':>15}")
    summary = {}
    for name, kinds in results.items():
        figures = {(kind, key): median(samples, key) for kind, samples in kinds.items()
                   for key in ("load", "frame", "pss", "cpu", "processes", "exit")}
        summary[name] = figures
        failed = sum(sample is None for samples in kinds.values() for sample in samples)

        def pair(key, unit, digits=0):
            return f"{show(figures['cold', key], unit, digits)} / {show(figures['warm', key], unit, digits)}"

        exits = [s["exit"] for samples in kinds.values() for s in samples if s and s.get("exit") is not None]
        print(f"{name:50} {pair('load', 'ms'):>20} {pair('frame', 'ms'):>24} {pair('pss', 'MiB', 1):>20} "
              f"{pair('cpu', 's', 2):>18} {show(figures['cold', 'processes'], ''):>9} "
              f"{show(statistics.median(exits) if exits else None, 'ms', 1):>15}"
              + (f"   ({failed} runs without a report)" if failed else ""))

    program, floor = summary["program"], summary["bare engine window"]

    def ratio(a, b):
        return "—" if a is None or b is None else f"{a / b:.2f}"

    print(f"program / bare engine window: load {ratio(program['cold', 'load'], floor['cold', 'load'])} cold, "
          f"{ratio(program['warm', 'load'], floor['warm', 'load'])} warm (goal ≤ 0.85); first frame "
          f"{ratio(program['cold', 'frame'], floor['cold', 'frame'])} cold (goal ≤ 0.5), "
          f"{ratio(program['warm', 'frame'], floor['warm', 'frame'])} warm; PSS "
          f"{ratio(program['cold', 'pss'], floor['cold', 'pss'])} cold, "
          f"{ratio(program['warm', 'pss'], floor['warm', 'pss'])} warm (goal ≤ 0.7)")
    for name in (name for name in summary if name.startswith(CHROMIUM)):
        chromium = summary[name]
        print(f"program / {name}: PSS {ratio(program['cold', 'pss'], chromium['cold', 'pss'])} cold, "
              f"{ratio(program['warm', 'pss'], chromium['warm', 'pss'])} warm (goal ≤ 0.5); first frame "
              f"{ratio(program['cold', 'frame'], chromium['cold', 'frame'])} cold, "
              f"{ratio(program['warm', 'frame'], chromium['warm', 'frame'])} warm (goal ≤ 1)")
    print("Ctrl+Q to exit: goal ≤ 300 ms")


if __name__ == "__main__":
    main()
