"""A workday's memory and the exit, for the program beside the floor program
and Chromium.

The navigation: a single-page application drives itself through STEPS route
changes; each replaces a table of 300 rows (about 3,900 elements) built
from a JSON fetch, and every 20th is a full page load. At steps 0, 100, 500
and the last the page waits while the benchmark reads the PSS of the whole
process tree and of the UI process (the one started), after a pause of PAUSE_SECONDS;
the page times every 100 steps itself, without those waits.

The exit: a page with a WebSocket open, a cookie and a localStorage value;
the program is quit with Ctrl+Q, the others by closing their window (the
floor program has no Quit, and Chromium's is another key). It prints the
time to the UI process's exit and to the end of the whole tree.

Candidates alternate run by run, all on the same cores; the machine's load
is printed. Figures, never a test. Run it through
tests/bench/run_workday_bench.sh, which provides the display.
"""

import base64
import hashlib
import json
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import startup_bench as bench  # noqa: E402

STEPS = int(os.environ.get("NORVAK_BENCH_STEPS", "1000"))
SAMPLES = sorted({0, 100, 500, STEPS} & set(range(STEPS + 1)))
ROUNDS = int(os.environ.get("NORVAK_BENCH_ROUNDS", "2"))
EXIT_ROUNDS = int(os.environ.get("NORVAK_BENCH_EXIT_ROUNDS", "5"))
ROWS, COLUMNS = 300, 12
# A pause between clicks at each checkpoint, longer than the 5 s in which the
# program's web process looks at its own memory, so that every candidate has
# had the chance to give back what it no longer uses.
PAUSE_SECONDS = 6
MEASURES = ("tree PSS", "tree private", "UI PSS")
WEBSOCKET_GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"

APPLICATION = """<!doctype html><html lang="nl"><meta charset="utf-8"><title>workday</title>
<style>
body { margin: 0; font: 13px/1.3 sans-serif; background: #f4f6f8; color: #1d2733; }
nav { background: #0b5394; color: white; padding: 10px; }
td { padding: 2px 4px; border-bottom: 1px solid #d0d7de; }
tr:nth-child(even) { background: white; }
</style>
<nav id="route">route</nav><main id="main"></main>
<script>
const total = %(steps)d, samples = %(samples)s, run = '%(run)s';
let step = Number(new URLSearchParams(location.search).get('step') || 0);
const report = (name, value) => fetch('/report/' + run + '-' + name, {method: 'POST', body: JSON.stringify(value)});
const frame = () => new Promise(done => requestAnimationFrame(() => setTimeout(done, 0)));

async function show(at) {
  const rows = await (await fetch('/app/data?step=' + at)).json();
  const body = document.createElement('tbody');
  for (const row of rows) {
    const line = document.createElement('tr');
    for (const cell of row) {
      const item = document.createElement('td');
      item.textContent = cell;
      line.append(item);
    }
    body.append(line);
  }
  const table = document.createElement('table');
  table.append(body);
  document.getElementById('main').replaceChildren(table);
  document.getElementById('route').textContent = 'Overzicht ' + at;
  await frame();
}

async function checkpoint() {
  if (step %% 100 === 0 && step > 0) report('time-' + step, Date.now() - Number(sessionStorage.mark));
  if (samples.includes(step)) {
    await report('at-' + step, step);
    await fetch('/app/go?step=' + step);
  }
  if (step %% 100 === 0) sessionStorage.mark = String(Date.now());
}

// The first page shows step 0; each full load shows its own step and goes on.
async function drive() {
  await show(step);
  await checkpoint();
  while (step < total) {
    step += 1;
    if (step %% 20 === 0) {
      // The full load shows this step; the next page goes on from it.
      location.href = '/app/?step=' + step;
      return;
    }
    history.pushState({step}, '', '/app/?route=' + step);
    await show(step);
    await checkpoint();
  }
}
addEventListener('load', drive);
</script>"""

# Writes a cookie and a localStorage value, opens a WebSocket, and reports once it is open.
EXIT_PAGE = """<!doctype html><meta charset="utf-8"><title>exit</title><body>Werkdag<script>
document.cookie = 'late=' + Date.now() + '; Max-Age=86400; Path=/';
localStorage.setItem('late', String(Date.now()));
const socket = new WebSocket('ws://127.0.0.1:%(port)d/');
socket.onopen = () => fetch('/report/%(run)s', {method: 'POST', body: '1'});
</script>"""


class WebSocketServer:
    """Accepts WebSockets on a port of the system's choice and holds them open."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.open = 0
        self.lock = threading.Lock()
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.hold, args=(connection,), daemon=True).start()

    def hold(self, connection):
        with connection:
            request = b""
            while b"\r\n\r\n" not in request:
                chunk = connection.recv(4096)
                if not chunk:
                    return
                request += chunk
            key = next(line.split(b":", 1)[1].strip() for line in request.split(b"\r\n")
                       if line.lower().startswith(b"sec-websocket-key:"))
            accept = base64.b64encode(hashlib.sha1(key + WEBSOCKET_GUID).digest())
            connection.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               b"Sec-WebSocket-Accept: " + accept + b"\r\n\r\n")
            with self.lock:
                self.open += 1
            try:
                while connection.recv(4096):
                    pass
            except OSError:
                pass
            with self.lock:
                self.open -= 1

    def close(self):
        self.listener.close()


def memory_kib(pid):
    """The PSS and the private memory (clean and dirty) of one process in KiB; zeros once it has gone."""
    try:
        rollup = Path(f"/proc/{pid}/smaps_rollup").read_text()
    except OSError:
        return 0, 0
    fields = dict(re.findall(r"^(\w+):\s+(\d+) kB", rollup, re.M))
    return int(fields.get("Pss", 0)), int(fields.get("Private_Clean", 0)) + int(fields.get("Private_Dirty", 0))


def data_route(handler):
    step = int(handler.path.split("step=")[1])
    rows = [[f"{step}-{row}-{column}" if column else f"Medewerker {row}" for column in range(COLUMNS)]
            for row in range(ROWS)]
    return 200, [("Content-Type", "application/json"), ("Cache-Control", "no-store")], json.dumps(rows).encode()


class Gate:
    """Holds the page's /app/go request until the benchmark has read its figures."""

    def __init__(self):
        self.opened = {}
        self.lock = threading.Lock()

    def event(self, step):
        with self.lock:
            return self.opened.setdefault(step, threading.Event())

    def route(self, handler):
        self.event(int(handler.path.split("step=")[1])).wait(timeout=120)
        return 200, [("Content-Type", "text/plain"), ("Cache-Control", "no-store")], b""

    def reset(self):
        with self.lock:
            self.opened = {}


def navigate(program, home, portal, gate, harness):
    """One run of the navigation: {step: {measure: MiB}} and the ms per 100 steps."""
    run = f"nav{time.monotonic_ns()}"
    gate.reset()
    portal.page("/app/", APPLICATION % {"steps": STEPS, "samples": SAMPLES, "run": run})
    process = bench.start_pinned(program, home)
    memory, times = {}, []
    try:
        for step in SAMPLES:
            portal.wait_report(f"{run}-at-{step}", timeout=600)
            time.sleep(PAUSE_SECONDS)
            members = [memory_kib(pid) for pid in [process.pid, *harness.descendants(process.pid)]]
            # PSS shares the libraries with whatever else maps them on the
            # machine; the private memory is the tree's own.
            memory[step] = {"tree PSS": sum(pss for pss, _ in members) / 1024,
                            "tree private": sum(own for _, own in members) / 1024, "UI PSS": members[0][0] / 1024}
            gate.event(step).set()
        for step in range(100, STEPS + 1, 100):
            times.append(portal.wait_report(f"{run}-time-{step}", timeout=10))
        return memory, times
    except AssertionError:
        return None
    finally:
        bench.stop(process)


def alive(pid):
    try:
        return "State:\tZ" not in Path(f"/proc/{pid}/status").read_text()
    except OSError:
        return False


def quit_time(program, home, portal, server, harness):
    """Milliseconds from the quit to the UI process's exit and to the end of the whole tree."""
    run = f"exit{time.monotonic_ns()}"
    portal.page("/app/", EXIT_PAGE % {"port": server.port, "run": run})
    process = bench.start_pinned(program, home)
    try:
        portal.wait_report(run, timeout=60)
        time.sleep(bench.SETTLE_SECONDS)
        windows = harness.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(process.pid), "--name", ".",
                              check=False).stdout.split()
        if not windows:
            return None
        tree = harness.descendants(process.pid)
        harness.run("xdotool", "windowactivate", "--sync", windows[-1], check=False)
        sent = time.monotonic()
        if program.quits_with_ctrl_q:
            harness.run("xdotool", "key", "ctrl+q")
        else:
            harness.run("wmctrl", "-i", "-c", windows[-1])
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            return None
        ui = time.monotonic() - sent
        deadline = sent + 20
        while any(alive(pid) for pid in tree) and time.monotonic() < deadline:
            time.sleep(0.002)
        return ui * 1000, (time.monotonic() - sent) * 1000
    except AssertionError:
        return None
    finally:
        bench.stop(process)


def spread(values, unit="", digits=0):
    """min/median/max of the figures that were measured."""
    values = [value for value in values if value is not None]
    if not values:
        return "—"
    return "/".join(f"{figure:.{digits}f}" for figure in (min(values), statistics.median(values), max(values))) + unit


def main():
    bench.build()
    harness = bench.portal_harness()
    portal = harness.Portal()
    gate = Gate()
    portal.routes["/app/data"] = data_route
    portal.routes["/app/go"] = gate.route
    server = WebSocketServer()
    candidates = bench.programs()
    # Another build of the program beside this one, e.g. one before a change.
    if os.environ.get("NORVAK_BENCH_COMPARE"):
        candidates.insert(1, bench.Program("program, compared build", [os.environ["NORVAK_BENCH_COMPARE"]],
                                           quits_with_ctrl_q=True))
    navigation = {program.name: [] for program in candidates}
    exits = {program.name: [] for program in candidates}
    load_before, counters_before = os.getloadavg()[0], bench.cpu_counters()
    try:
        for round_number in range(max(ROUNDS, EXIT_ROUNDS)):
            order = candidates[round_number % len(candidates):] + candidates[:round_number % len(candidates)]
            for program in order:
                home = tempfile.mkdtemp(prefix="norvak-workday-")
                program.prepare(home)
                if round_number < ROUNDS:
                    navigation[program.name].append(navigate(program, home, portal, gate, harness))
                if round_number < EXIT_ROUNDS:
                    exits[program.name].append(quit_time(program, home, portal, server, harness))
                shutil.rmtree(home, ignore_errors=True)
    finally:
        server.close()
        portal.close()
    busy = bench.busy_fraction(counters_before, bench.cpu_counters())

    print(f"{ROUNDS} navigation runs of {STEPS} steps and {EXIT_ROUNDS} exits per program, alternating, on cores "
          f"{bench.CORES}; the machine ({os.cpu_count()} cores) was {busy:.0%} busy over the run, load average "
          f"{load_before:.1f} → {os.getloadavg()[0]:.1f}; figures min/median/max")
    rows = {}
    for name in navigation:
        runs = navigation[name]
        row = {(measure, step): [run[0][step][measure] if run else None for run in runs]
               for measure in MEASURES for step in SAMPLES}
        row["ms per 100 steps"] = [sum(run[1]) / len(run[1]) if run and run[1] else None for run in runs]
        row["quit to UI exit, ms"] = [figures[0] if figures else None for figures in exits[name]]
        row["quit to the tree's end, ms"] = [figures[1] if figures else None for figures in exits[name]]
        rows[name] = row
        print(name)
        for measure in MEASURES:
            print(f"  {measure + ', MiB':24}" + "".join(f"{step:>6}: {spread(row[measure, step]):>13}" for step in SAMPLES))
        for key in ("ms per 100 steps", "quit to UI exit, ms", "quit to the tree's end, ms"):
            print(f"  {key:32}{spread(row[key])}")

    def growth(row):
        return [None if None in (end, begin) else end - begin
                for end, begin in zip(row["tree private", SAMPLES[-1]], row["tree private", SAMPLES[0]])]

    def ratios(ours, theirs):
        """Round by round: the program's figure over the other's, as min/median/max."""
        return spread([a / b if a is not None and b else None for a, b in zip(ours, theirs)], "", 2)

    ours = rows["program"]
    last = SAMPLES[-1]
    for name, row in rows.items():
        if name == "program":
            continue
        print(f"program / {name}, round by round: tree PSS after {last} steps "
              f"{ratios(ours['tree PSS', last], row['tree PSS', last])}, private "
              f"{ratios(ours['tree private', last], row['tree private', last])}, its growth "
              f"{ratios(growth(ours), growth(row))}, UI PSS {ratios(ours['UI PSS', last], row['UI PSS', last])}, "
              f"time per 100 steps {ratios(ours['ms per 100 steps'], row['ms per 100 steps'])}")
    print("goals: growth ≤ Chromium's, PSS after the steps ≤ 0.6 × Chromium's, time per 100 steps within 5 %, "
          "quit to the tree's end ≤ 300 ms")


if __name__ == "__main__":
    main()
