"""The bare engine (the floor program of tests/bench) under what a hostile
page sends, so that the engine's own part of a fault or a stall is known
apart from the shell's. Run by hand under the test display:

  bodies  every kind of request body, posted to a scheme handler that reads
          the body through the engine's API ("floorread") and, as a control,
          to one that never touches it ("floor"): whether the UI process lives.
  cost    how late the UI main loop gets for huge requests that the handler
          answers at once without reading them, in the bare engine and, beside
          it, in the program (its loop-probe build).

  tests/e2e/with_display.sh python3 tests/reliability/bare_engine.py bodies|cost
(NORVAK_E2E_CONFIG names <build>/tests/reliability/reliability_config.json.)
"""

import json
import signal
import statistics
import sys
import time

import common
import harness
from common import figure

FLOOR = harness.CONFIG["floor_program"]
URL = f"{harness.ORIGIN}/app/"
MIB = 1 << 20

# Each body as a page makes it; every one is posted to "<scheme>://localhost/x".
BODIES = {
    "string": "fetch(target, {method: 'POST', body: 'x'})",
    "ArrayBuffer": "fetch(target, {method: 'POST', body: new Uint8Array([120]).buffer})",
    "FormData of strings": "(() => { const form = new FormData(); form.append('a', 'x'); return fetch(target, {method: 'POST', body: form}); })()",
    "Blob": "fetch(target, {method: 'POST', body: new Blob(['x'])})",
    "File": "fetch(target, {method: 'POST', body: new File(['x'], 'x.txt')})",
    "FormData with a Blob part": "(() => { const form = new FormData(); form.append('a', new Blob(['x'])); return fetch(target, {method: 'POST', body: form}); })()",
    "XMLHttpRequest.send(blob)": """new Promise((done, failed) => { const request = new XMLHttpRequest();
        request.open('POST', target); request.onload = () => done({status: request.status});
        request.onerror = () => failed(new Error('xhr error')); request.send(new Blob(['x'])); })""",
}

BODY_PAGE = """<!doctype html><meta charset="utf-8"><body>bodies<script>
const target = %(scheme)s + '://localhost/x';
addEventListener('load', async () => {
  await fetch('/report/ready', {method: 'POST', body: 'null'});
  let outcome;
  try { const answer = await %(request)s; outcome = 'answered ' + answer.status; }
  catch (error) { outcome = 'rejected: ' + error; }
  await fetch('/report/outcome', {method: 'POST', body: JSON.stringify(outcome)});
});
</script>"""


def one_body(portal, scheme, request):
    """What became of the UI process and the request: 'answered 200', 'rejected: …' or the exit signal."""
    portal.page("/app/", BODY_PAGE % {"scheme": json.dumps(scheme), "request": request})
    app = harness.App(binary=FLOOR, arguments=[URL])
    try:
        portal.wait_report("ready", timeout=30)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            if app.process.poll() is not None:
                code = app.process.returncode
                return f"UI process ended by {signal.Signals(-code).name}" if code < 0 else f"UI process exited {code}"
            try:
                outcome = portal.wait_report("outcome", timeout=0.2)
            except AssertionError:
                continue
            # A crash may come a little after the answer.
            time.sleep(1)
            return outcome if app.process.poll() is None else f"{outcome}, then ended by {app.process.returncode}"
        return "no outcome within 5 s"
    finally:
        app.cleanup()
        while not portal.reports.empty():
            portal.reports.get_nowait()


def bodies(portal):
    for scheme in ("floorread", "floor"):
        for name, request in BODIES.items():
            print(f"{scheme:9} {name:28} {one_body(portal, scheme, request)}", flush=True)


# Each request is made ROUNDS times; each time the page reports its start and
# end, and the UI loop's worst lateness in between is the figure. The page
# waits 1.5 s after each answer: a posted message has no answer, and what it
# costs the UI process comes a few hundred milliseconds after it is posted.
ROUNDS = 5
COST_PAGE = """<!doctype html><meta charset="utf-8"><body>cost<script>
const scenario = %(scenario)s;
const post = (name, value) => fetch('/report/' + name, {method: 'POST', body: JSON.stringify(value)});
const pause = (ms) => new Promise((done) => setTimeout(done, ms));
const settle = (promise) => promise.then((answer) => 'answered ' + answer.status, (error) => 'rejected: ' + error);
const huge = (bytes) => 'x'.repeat(bytes);
const requests = {
  'small request': () => settle(fetch(scenario.scheme + '://localhost/x')),
  '32 MiB URL path': () => settle(fetch(scenario.scheme + '://localhost/' + huge(32 << 20))),
  '32 MiB header value': () => settle(fetch(scenario.scheme + '://localhost/x', {headers: {'X-Huge': huge(32 << 20)}})),
  '64 MiB message': () => { scenario.channel === 'floor' ? window.webkit.messageHandlers.floor.postMessage(huge(64 << 20))
                                                          : window.ipc.postMessage(huge(64 << 20)); return Promise.resolve('posted'); },
};
addEventListener('load', async () => {
  await pause(1000);
  const outcomes = {};
  for (let round = 0; round < scenario.rounds; round += 1) {
    for (const [name, request] of Object.entries(requests)) {
      await post('start', name);
      const started = performance.now();
      const outcome = await request();
      const ms = performance.now() - started;
      await pause(1500);
      await post('end', name);
      outcomes[name] = {outcome, ms};
    }
  }
  await post('done', outcomes);
});
</script>"""


def cost(portal):
    programs = {
        "bare engine": (FLOOR, [URL, "probe"], {"scheme": "floor", "channel": "floor"}),
        "program": (common.LOOP_PROBE, [], {"scheme": "ipc", "channel": "ipc"}),
    }
    for program, (binary, arguments, scenario) in programs.items():
        portal.page("/app/", COST_PAGE % {"scenario": json.dumps({**scenario, "rounds": ROUNDS})})
        app = harness.App(binary=binary, arguments=arguments)
        try:
            marks, lateness = {}, {}
            while True:
                name, value = portal.reports.get(timeout=300)
                if name == "start":
                    marks[value] = time.monotonic()
                elif name == "end":
                    lateness.setdefault(value, []).append(common.loop_lateness(app, marks[value], time.monotonic()))
                elif name == "done":
                    outcomes = value
                    break
            if app.process.poll() is not None:
                print(f"{program}: ended with {app.process.returncode}")
            for request, values in lateness.items():
                key = f"bare_engine.{program.replace(' ', '_')}.{request.replace(' ', '_')}"
                figure(f"{key}.ui_loop_worst_late_median", statistics.median(values), "ms")
                figure(f"{key}.ui_loop_worst_late_max", max(values), "ms")
                print(f"  {program}, {request}: each round {', '.join(f'{v:.0f}' for v in values)} ms late;"
                      f" last outcome {outcomes[request]['outcome']} in {outcomes[request]['ms']:.0f} ms", flush=True)
        finally:
            app.cleanup()


def main():
    mode = sys.argv[1] if len(sys.argv) == 2 else ""
    if mode not in ("bodies", "cost"):
        sys.exit("usage: bare_engine.py bodies|cost")
    portal = harness.Portal()
    try:
        {"bodies": bodies, "cost": cost}[mode](portal)
    finally:
        portal.close()


if __name__ == "__main__":
    main()
