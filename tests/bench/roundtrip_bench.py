"""Page-side round trips of the program next to the floor program.

In the program: 2,000 sequential fetches of shell://localhost/ (the local
origin), and 2,000 sequential and 2,000 concurrent invocations over each
transport (the scheme, and the message channel that a page falls back to
when its content security policy blocks the scheme). In the floor program:
2,000 sequential fetches of its constant-answer custom scheme. Next to
each sequential figure it prints the time the UI process's and the web
process's main threads spent on the CPU per request (from the kernel's
schedstat), which a busy machine disturbs far less than the wall clock.
Run it through tests/bench/run_roundtrip_bench.sh, which provides the
display.
"""

import os
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

import startup_bench

COUNT = int(os.environ.get("NORVAK_BENCH_COUNT", "2000"))
# The floor and the program take turns, and each figure is the median of its
# rounds: a busy machine slows one run, not one side.
ROUNDS = int(os.environ.get("NORVAK_BENCH_ROUNDS", "5"))

PAGE = """<!doctype html><title>round trips</title><body><script>
const count = %(count)d;
const report = (name, value) => fetch('/report/' + name, {method: 'POST', body: JSON.stringify(value)});
const timed = async (run) => { const start = performance.now(); await run(); return performance.now() - start; };
// The main threads' CPU time so far, read by the portal: [UI, web] in nanoseconds.
const cpuTime = async () => (await (await fetch('/cpu')).text()).split(' ').map(Number);
const figures = {};
const cpu = {};
const sequential = async (name, one) => {
  const before = await cpuTime();
  figures[name] = await timed(async () => { for (let i = 0; i < count; i++) await one(); });
  const after = await cpuTime();
  cpu[name] = [after[0] - before[0], after[1] - before[1]];
};
const concurrent = async (name, one) => { figures[name] = await timed(() => Promise.all(Array.from({length: count}, one))); };
const refusal = () => window.__SHELL_INTERNALS__.invoke('plugin:app|version').catch((e) => e);
addEventListener('load', async () => {
  if (%(floor)s) {
    await sequential('floor scheme, sequential fetches', () => fetch('floor://localhost/').then((r) => r.text()));
    // The same request an invocation makes: a POST with a JSON body and the bridge's headers.
    const headers = {'Content-Type': 'application/json', 'Shell-Callback': '1', 'Shell-Error': '2', 'Shell-Invoke-Key': '01234567890123456789'};
    const post = (scheme) => () =>
      fetch(scheme + '://localhost/plugin%%3Aapp%%7Cversion', {method: 'POST', headers, body: '{}'}).then((r) => r.json());
    await sequential('floor scheme, sequential POSTs', post('floor'));
    await sequential('floor reading the request, sequential POSTs', post('floorread'));
  } else {
    await sequential('local origin, sequential fetches', () => fetch('shell://localhost/').then((r) => r.text()));
    await sequential(%(transport)s + ', sequential invocations', refusal);
    await concurrent(%(transport)s + ', concurrent invocations', refusal);
  }
  report('figures', {figures, cpu});
});
</script>"""

# The message channel: the page's policy blocks the scheme, so after one
# failed attempt every invocation goes over the channel.
CHANNEL_POLICY = ("Content-Security-Policy", "default-src 'self' 'unsafe-inline'; connect-src 'self' shell:")


def main_thread_cpu_ns(pid):
    """Nanoseconds the process's main thread has run on a CPU."""
    return int(Path(f"/proc/{pid}/task/{pid}/schedstat").read_text().split()[0])


def web_process_of(harness, ui_pid):
    """The web process started below the UI process (the sandbox sits between them)."""
    return next(pid for pid in harness.descendants(ui_pid) if harness.process_name(pid) == "WebKitWebProces")


def run(command, harness, portal, html, headers=()):
    portal.page("/app/", html, headers)
    home = tempfile.mkdtemp(prefix="norvak-bench-")
    process = startup_bench.start_pinned(command, home)
    web = []

    def cpu_times(_request):
        if not web:
            web.append(web_process_of(harness, process.pid))
        text = f"{main_thread_cpu_ns(process.pid)} {main_thread_cpu_ns(web[0])}"
        return 200, [("Content-Type", "text/plain")], text.encode()

    portal.routes["/cpu"] = cpu_times
    try:
        return portal.wait_report("figures", timeout=300)
    finally:
        startup_bench.stop(process)
        subprocess.run(["rm", "-rf", home])


def main():
    startup_bench.build()
    harness = startup_bench.portal_harness()
    portal = harness.Portal()
    build = startup_bench.BUILD
    program = [str(build / "norvak")]
    floor = [str(build / "tests" / "bench" / "floor_program"), f"http://127.0.0.1:{startup_bench.PORT}/app/"]
    rounds, cpu_rounds = {}, {}
    try:
        for _ in range(ROUNDS):
            for report in (
                    run(floor, harness, portal, PAGE % {"count": COUNT, "floor": "true", "transport": "''"}),
                    run(program, harness, portal, PAGE % {"count": COUNT, "floor": "false", "transport": "'scheme'"}),
                    run(program, harness, portal, PAGE % {"count": COUNT, "floor": "false", "transport": "'message channel'"},
                        [CHANNEL_POLICY])):
                for name, milliseconds in report["figures"].items():
                    rounds.setdefault(name, []).append(milliseconds)
                for name, nanoseconds in report["cpu"].items():
                    cpu_rounds.setdefault(name, []).append(nanoseconds)
    finally:
        portal.close()
    figures = {name: statistics.median(values) for name, values in rounds.items()}
    print(f"medians of {ROUNDS} rounds")
    for name, milliseconds in figures.items():
        print(f"{name:45} {COUNT} in {milliseconds:8.1f} ms   {milliseconds * 1000 / COUNT:7.1f} µs each"
              f"   (rounds: {', '.join(f'{value:.0f}' for value in rounds[name])} ms)")
    print("main threads on the CPU per request (UI process, web process)")
    for name, values in cpu_rounds.items():
        ui, web = (statistics.median(value[side] for value in values) / COUNT / 1000 for side in (0, 1))
        print(f"{name:45} {ui:7.1f} µs + {web:7.1f} µs = {ui + web:7.1f} µs")
    for name, floor_name in (("local origin, sequential fetches", "floor scheme, sequential fetches"),
                             ("scheme, sequential invocations", "floor scheme, sequential POSTs"),
                             ("scheme, sequential invocations", "floor reading the request, sequential POSTs")):
        print(f"ratio to the floor: {name:35} {figures[name] / figures[floor_name]:.3f}"
              f"   (against {floor_name}; goal: at most 1.10)")


if __name__ == "__main__":
    main()
