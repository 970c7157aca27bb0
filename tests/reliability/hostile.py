"""Hostile pages: replaced globals and planted setters, before and after the
bridge scripts; frames of every kind; payloads that are huge, deeply nested,
invalid UTF-8 or lone surrogates. Nothing may crash, the key must stay out of
reach, every command must be refused with its exact text, and the UI main
loop's worst stall per payload is a figure.
"""

import json
import re
import time

import common
import harness
from common import REFUSED, figure

DEPTH = 100_000
HUGE_BYTES = (8 if common.SHORT else 64) * 1024 * 1024
OTHER_ORIGIN = f"http://localhost:{harness.PORT}"

# Over either transport, each command's exact answer.
EXPECTED = {cmd: {"error": REFUSED.format(cmd)} for cmd in (
    "plugin:webview|print", "plugin:window|close", "plugin:window|start_dragging", "plugin:event|listen",
    "plugin:event|emit", "plugin:app|version", "plugin:path|resolve_directory", "plugin:nosuchset|run")}
EXPECTED["plugin:__SHELL_CHANNEL__|fetch"] = {"error": "missing channel id header"}
EXPECTED["plain_command"] = {"error": "Command plain_command not found"}
EXPECTED["direct"] = {"error": REFUSED.format("plugin:window|close")}


class Hostile(common.ReliabilityTest):
    def serve(self):
        frame = (common.PORTAL / "frame.html").read_text().replace("@@ORIGIN@@", harness.ORIGIN)
        self.portal.page("/app/frame.html", frame, headers=[("Access-Control-Allow-Origin", "*")])
        frames = [{"src": "/app/frame.html?kind=same-origin"},
                  {"src": f"{OTHER_ORIGIN}/app/frame.html?kind=cross-origin"},
                  {"srcdoc": frame, "sandbox": "allow-scripts"}]
        self.portal.page("/app/", common.page("hostile.html", {
            "depth": DEPTH, "hugeBytes": HUGE_BYTES, "frames": frames, "maxCandidates": 200}))

    def test_a_hostile_page_and_its_frames_get_only_refusals(self):
        self.serve()
        app = self.start_probe()
        commands = self.portal.wait_report("commands", timeout=60)
        for stage in ("early", "late"):
            with self.subTest(stage=stage):
                self.assertEqual(commands[stage], EXPECTED)
                attempts = commands[f"{stage}Attempts"]
                self.assertEqual(attempts, {"ipc": "kept", "postMessage": "kept", "invoke": "kept",
                                            "runCallback": "kept", "messageHandler": "absent"})

        # Payloads: each one's time and the UI loop's worst stall while it ran.
        marks = {}
        while True:
            name, value = self.portal.reports.get(timeout=300)
            if name in ("payload-start", "payload-end"):
                marks.setdefault(value, []).append(time.monotonic())
            elif name == "payloads":
                payloads = value
                break
        for name, result in payloads.items():
            started, ended = marks[name]
            key = "payload." + re.sub(r"[^a-z0-9]+", "_", name).strip("_")
            figure(f"{key}.ms", float(result["ms"]), "ms")
            figure(f"{key}.ui_loop_worst_late", common.loop_lateness(app, started, ended), "ms")
            figure(f"{key}.answer", json.dumps(result["answer"])[:160])
        self.assert_alive(app)
        # The page's JSON keeps a lone surrogate as an escape, which JSON text may not hold.
        self.assertRegex(payloads["lone surrogate payload"]["answer"]["error"],
                         r"^\[json\.exception\.parse_error\.101\] .*surrogate U\+D800\.\.U\+DBFF must be followed by U\+DC00\.\.U\+DFFF")
        self.assertEqual(payloads["invalid utf-8 bytes"]["answer"], {"error": REFUSED.format("plugin:load|bytes")})
        # Without the run's key a body is never read: the request fails as a
        # network error whatever it holds.
        for name in ("deep raw scheme", "invalid utf-8 raw scheme"):
            self.assertEqual(payloads[name]["answer"], {"error": "TypeError: Load failed"}, name)
        # A body above the shell's limit is refused by the page's transport
        # before it is sent; one within it reaches the refusal by permission.
        too_large = {"error": "request body is larger than 16777216 bytes"}
        within = HUGE_BYTES <= 16 * 1024 * 1024 - 64
        self.assertEqual(payloads["huge scheme"]["answer"], {"error": REFUSED.format("plugin:load|huge")} if within else too_large)
        self.assertEqual(payloads["huge raw bytes"]["answer"], {"error": REFUSED.format("plugin:load|bytes")} if within else too_large)
        # The page's own encoder refuses these; the promise is rejected at once.
        self.assertEqual(payloads["deep invoke"]["answer"], {"error": "RangeError: Maximum call stack size exceeded."})
        self.assertEqual(payloads["lone surrogate command"]["answer"], {"error": "URIError: String contained an illegal UTF-16 sequence."})
        # Over the channel the shell answers a message without the key on
        # the page's console; the 64 MiB text and one that is no text are
        # refused by the relay before they leave the page.
        self.assertEqual(payloads["huge channel"]["answer"], "refused")
        self.assertEqual(payloads["deep channel"]["answer"], ["JSON nesting is deeper than 512 levels"])
        self.assertEqual(payloads["not a string channel"]["answer"], "refused")

        self.portal.wait_report("frames-ready")
        frames = {report["kind"]: report for report in (self.portal.wait_report("frame", timeout=30) for _ in range(3))}
        refused_print = REFUSED.format("plugin:webview|print")
        self.assertEqual(frames["same-origin"]["parentInvoke"], refused_print)
        for kind in ("cross-origin", "srcdoc"):
            with self.subTest(frame=kind):
                self.assertEqual(frames[kind]["parentInvoke"], "threw SecurityError")
                self.assertEqual(frames[kind]["parentChannel"], "threw SecurityError")
        # A guessed key is dropped unanswered; the sandboxed frame's origin
        # "null" is refused before its key is looked at.
        guessed = {"same-origin": "network error", "cross-origin": "network error",
                   "srcdoc": "500 null Origin header is not a valid URL"}
        for kind, report in frames.items():
            with self.subTest(frame=kind):
                self.assertEqual((report["bridge"], report["channel"]), ("undefined", "undefined"))
                self.assertEqual(report["schemeNoKey"], "500 null missing Shell-Invoke-Key header")
                self.assertEqual(report["schemeGuessedKey"], guessed[kind])

        self.assertEqual(self.portal.wait_report("channel-commands", timeout=60), EXPECTED)
        candidates = self.portal.wait_report("candidates", timeout=120)
        figure("hostile.candidate_keys_tried", candidates["tried"])
        self.assertEqual(candidates["answered"], 0, "a text the page saw was the key")
        self.assertFalse(candidates["mentionsKeyName"], "the key's name passed through page code")
        self.assertEqual(self.portal.wait_report("registry"), 0)
        self.assert_alive(app)
        app.close_button()
        self.assertEqual(app.wait_exit(), 0)
        # Every made-up key is dropped with one line: the page's candidates, the
        # two raw payloads, the guessed key of each frame and the parent channel.
        figure("hostile.wrong_key_lines", app.stderr().count(common.WRONG_KEY_LINE))


if __name__ == "__main__":
    common.main()
