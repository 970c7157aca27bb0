"""Startup time and memory of the program next to the floor program.

Builds both against the local test portal, then alternates runs: the time
from exec to the portal page's load event, and the total PSS of the whole
process tree (UI, web and network processes) two seconds after load.
Run it through tests/bench/run_startup_bench.sh, which provides the display.
"""

import json
import os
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
RUNS = int(os.environ.get("NORVAK_BENCH_RUNS", "10"))


def build():
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(BUILD), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    f"-DNORVAK_PORTAL_URL=http://127.0.0.1:{PORT}/app/"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(BUILD), "--target", "norvak", "floor_program"],
                   check=True, stdout=subprocess.DEVNULL)


def pss_kib(pid, harness):
    total = 0
    for member in [pid, *harness.descendants(pid)]:
        try:
            for line in Path(f"/proc/{member}/smaps_rollup").read_text().splitlines():
                if line.startswith("Pss:"):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total


def measure(command, portal, harness):
    home = tempfile.mkdtemp(prefix="norvak-bench-")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
               XDG_CONFIG_HOME=f"{home}/config", GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
    while not portal.reports.empty():
        portal.reports.get()
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        portal.wait_report("loaded", timeout=60)
        load_ms = (time.monotonic() - started) * 1000
        time.sleep(2)
        memory = pss_kib(process.pid, harness)
    finally:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        subprocess.run(["rm", "-rf", home])
    return load_ms, memory


def portal_harness():
    """The end-to-end harness, pointed at the benchmark's build."""
    os.environ["NORVAK_E2E_CONFIG"] = str(Path(tempfile.mkdtemp()) / "config.json")
    Path(os.environ["NORVAK_E2E_CONFIG"]).write_text(json.dumps({"binary": str(BUILD / "norvak"), "port": PORT}))
    sys.path.insert(0, str(ROOT / "tests" / "e2e"))
    import harness

    return harness


def main():
    build()
    harness = portal_harness()
    portal = harness.Portal()
    portal.page("/app/", "<!doctype html><title>bench</title><body>bench<script>"
                "addEventListener('load', () => fetch('/report/loaded', {method: 'POST', body: 'null'}))</script>")
    url = f"http://127.0.0.1:{PORT}/app/"
    programs = {"norvak": [str(BUILD / "norvak")], "floor": [str(BUILD / "tests" / "bench" / "floor_program"), url]}
    results = {name: [] for name in programs}
    try:
        for run in range(RUNS):
            for name, command in programs.items():
                results[name].append(measure(command, portal, harness))
    finally:
        portal.close()

    summary = {}
    for name, samples in results.items():
        summary[name] = (statistics.median(s[0] for s in samples), statistics.median(s[1] for s in samples))
        print(f"{name:8} load event: median {summary[name][0]:7.1f} ms   PSS of the process tree: "
              f"median {summary[name][1] / 1024:7.1f} MiB   ({RUNS} runs)")
    print(f"ratio    load time {summary['norvak'][0] / summary['floor'][0]:.3f}   "
          f"PSS {summary['norvak'][1] / summary['floor'][1]:.3f}   (goal: at most 1.05 each)")


if __name__ == "__main__":
    main()
