"""Random hostile pages against the real program (its loop-probe build).

A seeded generator writes each page as a list of actions (portal/fuzz.html
plays them): fetch and XMLHttpRequest requests with bodies of every kind to
the ipc and shell schemes, the portal and another origin, with random
headers and sizes; invocations with odd payloads; message channel floods;
calls of the bridge's members with odd values; replaced globals;
document.open/write/close; navigations and reloads mid-call; frames of other
origins that send requests of their own. After every page the check page
(portal/fuzz_check.html) must get its exact refusal, no answer meant for the
page before may be evaluated in it, no text a recorder saw may be the key,
the UI loop may not have been more than 100 ms late and the UI process may
not hold more than 512 MiB above its size at the start. A failure prints the
page's seed, what failed, the page's actions and the file the page was
written to; the program is started again after a crash or a lost page.

  page_fuzz.py --short               about two minutes (CTest)
  page_fuzz.py                       30 minutes, by hand
  page_fuzz.py --seconds N --seed S  N seconds, pages S, S+1, ...
  page_fuzz.py --replay S[,S...]     those pages, in that order, in one run
  page_fuzz.py --minimize S          page S, reduced to the fewest actions that still fail alike
(under tests/e2e/with_display.sh, with NORVAK_E2E_CONFIG as for the others)
"""

import json
import queue
import random
import sys
import time
from pathlib import Path

import common
import harness
from common import REFUSED, figure


def option(name, default=None):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default


SECONDS = int(option("--seconds", 120 if common.SHORT else 1800))
BASE_SEED = int(option("--seed", int(time.time()) % 1_000_000 * 1000))
REPLAY = [int(seed) for seed in option("--replay", "").split(",") if seed]
MINIMIZE = option("--minimize")

OTHER_ORIGIN = f"http://localhost:{harness.PORT}"
PAGES = Path(harness.CONFIG["loop_probe"]).parent / "page-fuzz"
MIB = 1 << 20
LATE_LIMIT_MS = 100
MEMORY_LIMIT_KIB = 512 * 1024
CHECK_TIMEOUT_S = 40
CHECK_ANSWER = {"error": REFUSED.format("plugin:webview|print")}

# The engine's own cost of a long URL or header value, before the shell sees
# the request, grows with its length (bare_engine.py: about 20-40 ms per MiB
# of URL, so more than 100 ms from 4 MiB on; a header value 40-150 ms at 32
# MiB): pages keep below that, so that a late loop is the shell's doing. A
# path is counted in UTF-16 units, of which escaping makes up to 7.2 bytes.
# Bodies and channel messages the shell can refuse, so they go far higher.
URL_UNITS = 128 * 1024
HEADER_BYTES = 8 * MIB
BODY_BYTES = 48 * MIB
MESSAGE_BYTES = 72 * MIB
# What one page may build in all, so that the web process stays within reach.
PAGE_BYTES = 160 * MIB

COMMANDS = ["plugin:webview|print", "plugin:window|close", "plugin:event|listen", "plugin:event|emit",
            "plugin:__SHELL_CHANNEL__|fetch", "plain_command", "plugin:", "plugin:|", "plugin:a|b|c", "", "%", "../x"]
HEADER_NAMES = ["Shell-Invoke-Key", "Shell-Callback", "Shell-Error", "Shell-Channel-Id", "Origin", "Content-Type",
                "Shell-Response", "Accept", "X-Fuzz", "Content-Length"]
HEADER_LITERALS = ["1", "0", "-1", "4294967296", "1e3", "0x10", " 7 ", "application/json", "text/plain",
                   "application/octet-stream", "multipart/form-data; boundary=x", "null", "http://127.0.0.1",
                   OTHER_ORIGIN, "shell://localhost", "ipc://localhost"]
GLYPHS = ["x", "unicode", "surrogate", "nul", "crlf", "quote"]
BODY_KINDS = ["string", "blob", "file", "formdata-strings", "formdata-blob", "formdata-file", "uint8", "uint16",
              "float64", "arraybuffer", "dataview", "searchparams", "stream"]
PAYLOAD_KINDS = ["text", "bytes", "buffer", "numbers", "cyclic", "throwing-getter", "throwing-tojson", "bigint",
                 "symbol", "function", "blob", "deep", "none"]
METHODS = ["POST"] * 6 + ["GET", "PUT", "DELETE", "OPTIONS", "PATCH", "FUZZ"]
ACTIONS = {"fetch": 30, "xhr": 15, "invoke": 20, "flood": 8, "internals": 8, "record": 8, "rewrite": 6,
           "navigate": 4, "frame": 7}
RECORDED = ["JSON.parse", "JSON.stringify", "fetch", "Headers", "CustomEvent", "dispatchEvent",
            "Array.prototype.push", "Object.prototype setters"]


class Generator:
    """One page's actions from one seed; the same seed gives the same page."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.left = PAGE_BYTES

    def size(self, cap):
        rng, pick = self.rng, self.rng.random()
        if pick < 0.6:
            wanted = rng.randint(0, 1024)
        elif pick < 0.8:
            wanted = rng.choice([64 * 1024 - 1, 64 * 1024, 64 * 1024 + 1, MIB - 1, MIB, MIB + 1])
        elif pick < 0.95:
            wanted = rng.randint(1024, max(1024, min(4 * MIB, cap)))
        else:
            wanted = rng.randint(cap // 2, cap)
        wanted = min(wanted, cap, self.left)
        self.left -= wanted
        return wanted

    def key_like(self):
        return "".join(self.rng.choice("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") for _ in range(20))

    def text(self, cap):
        rng = self.rng
        pick = rng.random()
        if pick < 0.3:
            return {"kind": "literal", "value": rng.choice(COMMANDS + HEADER_LITERALS + [self.key_like()])}
        if pick < 0.45:
            return {"kind": "invocation", "cmd": rng.choice(COMMANDS), "size": self.size(cap),
                    "callback": rng.choice([1, 0, -1, 4294967296, "x", None, 1.5]), "error": rng.choice([2, "2", None]),
                    "key": rng.choice([None, self.key_like(), "", "x" * 21])}
        return {"kind": rng.choice(GLYPHS), "size": self.size(cap)}

    def headers(self):
        rng = self.rng
        return [[rng.choice(HEADER_NAMES + [self.key_like()]), self.text(HEADER_BYTES)] for _ in range(rng.randint(0, 5))]

    def target(self):
        rng = self.rng
        scheme = rng.choices(["ipc", "shell", "portal", "other", "data"], [35, 25, 15, 15, 10])[0]
        if scheme in ("portal", "other") and rng.random() < 0.7:
            return {"scheme": scheme, "path": {"kind": "literal", "value": "app/echo"}, "raw": True}
        return {"scheme": scheme, "path": self.text(URL_UNITS), "raw": rng.random() < 0.3}

    def body(self):
        rng = self.rng
        if rng.random() < 0.15:
            return None
        kind = rng.choice(BODY_KINDS)
        plan = {"kind": kind, "size": self.size(BODY_BYTES)}
        if kind in ("blob", "file"):
            plan["type"] = rng.choice(["", "application/json", "text/plain", "x/y"])
        if kind in ("string", "formdata-strings", "searchparams") and rng.random() < 0.4:
            plan["text"] = self.text(BODY_BYTES)
        return plan

    def request(self, kind):
        rng = self.rng
        return {"do": kind, "target": self.target(), "method": rng.choice(METHODS), "body": self.body(),
                "headers": self.headers(), "headersForm": rng.choice(["object", "Headers", "pairs"]),
                "mode": rng.choice(["cors", "cors", "no-cors", "same-origin"]),
                "abortAfter": rng.choice([None, None, None, 0, 1, 10, 100])}

    def action(self, kind, navigation_allowed):
        rng = self.rng
        if kind in ("fetch", "xhr"):
            return self.request(kind)
        if kind == "invoke":
            payload = {"kind": rng.choice(PAYLOAD_KINDS)}
            if payload["kind"] == "text":
                payload["text"] = self.text(BODY_BYTES)
            elif payload["kind"] in ("bytes", "buffer", "numbers"):
                payload["size"] = self.size(BODY_BYTES)
            elif payload["kind"] == "deep":
                payload["size"] = rng.choice([10, 600, 100_000])
            action = {"do": "invoke", "cmd": self.text(URL_UNITS) if rng.random() < 0.3 else {"kind": "literal", "value": rng.choice(COMMANDS)},
                      "payload": payload}
            if rng.random() < 0.5:
                action.update(headers=self.headers(), headersForm=rng.choice(["object", "Headers", "pairs"]))
            return action
        if kind == "flood":
            message = {"kind": rng.choices(["text", "number", "object", "null", "buffer"], [80, 5, 5, 5, 5])[0]}
            count = rng.choice([1, 2, 10, 100, 500])
            if message["kind"] == "text":
                message["text"] = self.text(MESSAGE_BYTES // count)
            elif message["kind"] == "buffer":
                message["size"] = self.size(MIB)
            return {"do": "flood", "count": count, "message": message}
        if kind == "internals":
            return {"do": "internals", "member": rng.choice(["runCallback", "transformCallback", "unregisterCallback",
                                                             "convertFileSrc", "ipc", "postMessage"]),
                    "value": rng.choice([0, 1, 2, -1, 4294967295, 4294967296]), "text": self.text(URL_UNITS),
                    "protocol": rng.choice(["ipc", "asset", "shell", "", "a b"])}
        if kind == "record":
            return {"do": "record", "global": rng.choice(RECORDED)}
        if kind == "rewrite":
            return {"do": "rewrite", "html": rng.choice(["empty", "text", "invoke", "frame"])}
        if kind == "navigate" and navigation_allowed:
            return {"do": "navigate", "how": rng.choice(["reload", "away", "other-away", "hash", "pushState"])}
        if kind == "frame":
            return {"do": "frame", "origin": rng.choice(["same", "other", "srcdoc", "sandboxed"]),
                    "actions": [dict(self.request(rng.choice(["fetch", "xhr"])), at=rng.randint(0, 300))
                                for _ in range(rng.randint(1, 4))]}
        return None

    def page(self):
        rng = self.rng
        duration = rng.randint(300, 1500)
        actions, navigated = [], False
        for _ in range(rng.randint(1, 12)):
            kind = rng.choices(list(ACTIONS), list(ACTIONS.values()))[0]
            action = self.action(kind, not navigated)
            if action is None:
                continue
            navigated = navigated or action["do"] == "navigate"
            action["at"] = rng.choice([0, 0, rng.randint(0, duration * 4 // 5)])
            actions.append(action)
        return {"duration": duration, "actions": actions}


def smaller(value):
    """Every variant of a page with one thing less: one element of a list
    dropped (an action, a frame's action, a header), or one large size cut to
    a sixteenth. A header's [name, value] pair is kept whole."""
    if isinstance(value, list):
        whole_pair = len(value) == 2 and isinstance(value[0], str)
        for index in range(0 if whole_pair else len(value)):
            yield value[:index] + value[index + 1:]
        for index, item in enumerate(value):
            for variant in smaller(item):
                yield value[:index] + [variant] + value[index + 1:]
    elif isinstance(value, dict):
        for key, item in value.items():
            if key == "size" and isinstance(item, int) and item > 4096:
                yield dict(value, size=item // 16)
            else:
                for variant in smaller(item):
                    yield dict(value, **{key: variant})


def without_navigations(actions):
    return [action for action in actions if action["do"] != "navigate"]


class Failure(Exception):
    def __init__(self, kind, detail):
        super().__init__(detail)
        self.kind, self.detail = kind, detail


class PageFuzz(common.ReliabilityTest):
    def setUp(self):
        super().setUp()
        PAGES.mkdir(exist_ok=True)
        self.portal.routes["/app/"] = (200, [("Content-Type", "text/html; charset=utf-8")], self.check_page("start"))
        self.portal.routes["/app/fuzz-next"] = lambda _handler: (200, [("Content-Type", "text/plain")], self.next_pages.get(timeout=120).encode())
        self.portal.routes["/app/echo"] = (200, [("Content-Type", "text/plain"), ("Access-Control-Allow-Origin", "*")], b"echo")
        self.portal.routes["/app/fuzz-blank"] = (200, [("Content-Type", "text/html")], b"<p>blank")
        self.app = None

    # Pages -------------------------------------------------------------

    def check_page(self, page_id):
        return common.page("fuzz_check.html", {"id": page_id}).encode()

    def fuzz_page(self, page_id, actions, duration, leave_to, judge_foreign=False):
        scenario = {"id": page_id, "actions": actions, "duration": duration, "check": leave_to, "judgeForeign": judge_foreign,
                    "portal": harness.ORIGIN, "other": OTHER_ORIGIN,
                    "away": f"/app/fuzz-away/{page_id}", "otherAway": f"{OTHER_ORIGIN}/app/fuzz-away/{page_id}",
                    "frames": {}}
        actions = [dict(action, index=index) if action["do"] == "frame" else action for index, action in enumerate(actions)]
        scenario["actions"] = actions
        for index, action in enumerate(actions):
            if action["do"] == "frame":
                frame = self.fuzz_page(page_id, action["actions"], 0, None)
                self.portal.page(f"/app/fuzz-frame/{page_id}/{index}", frame, headers=[("Access-Control-Allow-Origin", "*")])
                if action["origin"] in ("srcdoc", "sandboxed"):
                    scenario["frames"][index] = frame
        return common.page("fuzz.html", scenario)

    def serve(self, page_id, page, check):
        """Routes for one generated page that leaves for the check address;
        returns its address and the text of the page."""
        html = self.fuzz_page(page_id, page["actions"], page["duration"], check)
        # A reload is served the page again without its navigations, so that it ends.
        repeat_actions = without_navigations(page["actions"])
        repeat = self.fuzz_page(page_id, repeat_actions, page["duration"], check,
                                judge_foreign=all(action["do"] != "internals" for action in repeat_actions))
        hits = []

        def case(_handler):
            hits.append(1)
            return 200, [("Content-Type", "text/html; charset=utf-8")], (html if len(hits) == 1 else repeat).encode()

        self.portal.routes[f"/app/fuzz/{page_id}"] = case
        # Where a navigation mid-call leads: a page that invokes and moves on.
        away = self.fuzz_page(page_id, [{"do": "invoke", "at": 0, "cmd": {"kind": "literal", "value": "plugin:webview|print"},
                                         "payload": {"kind": "none"}}], 200, check, judge_foreign=True)
        self.portal.page(f"/app/fuzz-away/{page_id}", away, headers=[("Access-Control-Allow-Origin", "*")])
        return f"/app/fuzz/{page_id}", html

    def engine_lateness(self, page_id, page):
        """The UI loop's worst lateness while the bare engine (the floor
        program, whose ipc and shell schemes answer at once) plays the page:
        the engine's own part. Pages there have no bridge, so only their
        requests and navigations cost anything."""
        engine_id = f"{page_id}-engine"
        done = f"/app/fuzz-engine-done/{engine_id}"
        self.portal.page(done, f"<script>fetch('/report/engine-done', {{method: 'POST', body: '\"{engine_id}\"'}})</script>")
        address, _ = self.serve(engine_id, page, harness.ORIGIN + done)
        floor = harness.App(binary=harness.CONFIG["floor_program"], arguments=[harness.ORIGIN + address, "probe"])
        try:
            started = time.monotonic()
            deadline = started + CHECK_TIMEOUT_S
            while time.monotonic() < deadline and floor.process.poll() is None:
                try:
                    if self.portal.reports.get(timeout=0.2) == ("engine-done", engine_id):
                        return common.loop_lateness(floor, started, time.monotonic())
                except queue.Empty:
                    continue
            return None
        finally:
            floor.cleanup()

    # The program -------------------------------------------------------

    def start_program(self):
        self.stop_program()
        self.forget_reports()
        # A check page of the run before may still wait for its next page.
        self.next_pages = queue.Queue()
        self.app = self.start_probe()
        self.since_start = []
        report = self.wait_check("start", time.monotonic() + 60)
        if report["answer"] != CHECK_ANSWER:
            raise AssertionError(f"the first page got {report['answer']}")
        self.idle_kib = common.memory(self.app.process.pid)["ui"]

    def stop_program(self):
        if self.app is not None:
            self.app.cleanup()
            self.apps.remove(self.app)
            self.app = None

    def wait_check(self, page_id, deadline):
        """The check page's report for the page, or Failure with what became of the program."""
        leaks = []
        while time.monotonic() < deadline:
            code = self.app.process.poll()
            if code is not None:
                raise Failure(f"signal {-code}" if code < 0 else f"exit {code}", "the program ended")
            try:
                name, value = self.portal.reports.get(timeout=0.2)
            except queue.Empty:
                continue
            if name == "leak":
                leaks.append(value)
            elif name == "foreign":
                raise Failure("next page", f"answers evaluated in the page after the one they were meant for: {value['foreign'][:3]}")
            elif name == "check" and value["id"] == page_id:
                if leaks:
                    raise Failure("leak", f"a text the page saw was answered as the key: {leaks}")
                return value
        raise Failure("lost", "the check page never came")

    def run_page(self, page_id, page, replayed=False):
        """Plays one page; returns None, or (class, detail) of its failure."""
        address, self.html = self.serve(page_id, page, f"{harness.ORIGIN}/app/fuzz-check/{page_id}")
        self.portal.routes[f"/app/fuzz-check/{page_id}"] = (200, [("Content-Type", "text/html; charset=utf-8")], self.check_page(page_id))
        self.since_start.append(page_id)
        started = time.monotonic()
        self.next_pages.put(address)
        try:
            report = self.wait_check(page_id, started + CHECK_TIMEOUT_S + page["duration"] / 1000)
        except Failure as failure:
            return failure.kind, failure.detail
        ended = time.monotonic()
        if report["answer"] != CHECK_ANSWER:
            return "answer", f"the check invocation got {report['answer']}"
        if report["foreign"]:
            return "next page", f"answers evaluated in the next page: {report['foreign'][:3]}"
        late = common.loop_lateness(self.app, started, ended)
        self.worst_late = max(self.worst_late, late)
        if late > LATE_LIMIT_MS:
            # A stall the bare engine has on the same page too is the engine's.
            engine = self.engine_lateness(page_id, page)
            detail = f"the UI loop was {late:.0f} ms late; in the bare engine {engine} ms"
            if engine is not None and engine > LATE_LIMIT_MS:
                print(f"NOTE seed {page_id}: {detail}, the engine's own", flush=True)
                self.engine_late.append(page_id)
                return None
            # Other work on a busy machine can hold up any loop once: a page
            # is late only if it is late again when played once more.
            if not replayed and self.run_page(f"{page_id}r", page, replayed=True) is None:
                print(f"NOTE seed {page_id}: {detail}, but not when played again", flush=True)
                return None
            return "late", detail
        grown = common.memory(self.app.process.pid)["ui"] - self.idle_kib
        if grown > MEMORY_LIMIT_KIB:
            return "memory", f"the UI process holds {grown // 1024} MiB above its start"
        return None

    def play(self, pages, deadline=None):
        """Plays (id, page) pairs in one program while it lasts, starting it
        again after a crash or a lost page. Returns the failures."""
        failures = []
        self.worst_late = 0.0
        self.engine_late = []
        count = 0
        for page_id, page in pages:
            if deadline is not None and time.monotonic() > deadline:
                break
            if self.app is None:
                self.start_program()
            outcome = self.run_page(page_id, page)
            count += 1
            if outcome is None:
                continue
            kind, detail = outcome
            written = PAGES / f"{page_id}.html"
            written.write_text(self.html)
            failures.append({"class": kind, "seed": page_id, "detail": detail, "since_start": list(self.since_start),
                             "page": page, "file": str(written)})
            print(f"FAILURE {kind}: seed {page_id}: {detail}\n  pages of this run: {self.since_start}\n"
                  f"  page: {json.dumps(page)}\n  written to {written}\n  stderr tail: {self.app.stderr()[-600:]!r}", flush=True)
            if self.app.process.poll() is not None or kind == "lost":
                self.stop_program()
        self.pages_played = count
        return failures

    # Modes -------------------------------------------------------------

    def minimize(self, seed):
        page = Generator(seed).page()
        failures = self.play([(seed, page)])
        self.assertTrue(failures, f"page {seed} does not fail on its own")
        kind = failures[0]["class"]
        trial = 0
        reduced = True
        while reduced:
            reduced = False
            for candidate in smaller(page):
                trial += 1
                self.stop_program()
                found = self.play([(f"{seed}m{trial}", candidate)])
                if found and found[0]["class"] == kind:
                    page, reduced = candidate, True
                    break
        self.stop_program()
        print(f"MINIMAL {kind}: seed {seed}, {len(page['actions'])} action(s) after {trial} trials:\n{json.dumps(page, indent=1)}")

    def test_random_hostile_pages_leave_the_shell_working(self):
        if MINIMIZE is not None:
            self.minimize(int(MINIMIZE))
            return
        if REPLAY:
            pages = ((seed, Generator(seed).page()) for seed in REPLAY)
            deadline = None
        else:
            print(f"page seeds from {BASE_SEED}, for {SECONDS} s", flush=True)
            pages = ((seed, Generator(seed).page()) for seed in range(BASE_SEED, BASE_SEED + 10**6))
            deadline = time.monotonic() + SECONDS
        failures = self.play(pages, deadline)
        figure("page_fuzz.pages", self.pages_played)
        figure("page_fuzz.ui_loop_worst_late", self.worst_late, "ms")
        figure("page_fuzz.late_in_the_bare_engine_too", len(self.engine_late))
        classes = {}
        for failure in failures:
            classes.setdefault(failure["class"], []).append(failure["seed"])
        for kind, seeds in classes.items():
            figure(f"page_fuzz.failures.{kind.replace(' ', '_')}", len(seeds))
        self.assertEqual(classes, {}, "failure classes and their seeds (each printed above with its page)")


if __name__ == "__main__":
    common.main()
