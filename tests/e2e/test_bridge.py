"""The page bridge in the real program: what a portal page sees of it, the
refusals of this system's empty grant over both transports, the wrong-key
drop, the fallback to the message channel, and pages that replace globals."""

import json
import re
import time

import harness

POLICY = ("Content-Security-Policy", "default-src 'self' 'unsafe-inline'; connect-src 'self'")
WRONG_KEY = "WRONGwrongWRONGwrong"
WRONG_KEY_LINE = "norvak: dropped a page invocation that carried a wrong invocation key"
KIB, MIB = 1024, 1024 * 1024
BODY_LIMIT = 16 * MIB


def refused(name):
    return {"error": f"Command {name} not allowed by ACL"}


# (command, payload, options, outcome) for invocations from the portal page.
INVOCATIONS = [
    ("plugin:window|start_dragging", None, None, refused("plugin:window|start_dragging")),
    ("plugin:webview|print", None, None, refused("plugin:webview|print")),
    ("plugin:event|listen", {"event": "x", "target": {"kind": "Any"}, "handler": 1}, None, refused("plugin:event|listen")),
    ("plugin:app|version", None, None, refused("plugin:app|version")),
    ("plugin:nothing|here", None, None, refused("plugin:nothing|here")),
    ("greet", None, None, {"error": "Command greet not found"}),
    ("plugin:__SHELL_CHANNEL__|fetch", None, None, {"error": "missing channel id header"}),
    ("plugin:__SHELL_CHANNEL__|fetch", None, {"headers": {"Shell-Channel-Id": "7"}}, {"error": "data not found"}),
]


class Bridge(harness.PortalTest):
    def serve(self, name, headers=(), **scenario):
        html = (harness.PORTAL / "bridge.html").read_text()
        scenario |= {"name": name, "invocations": [
            {"cmd": cmd, **({"payload": payload} if payload is not None else {}), **({"options": options} if options else {})}
            for cmd, payload, options, _ in INVOCATIONS]}
        self.portal.page("/app/", html.replace("@@SCENARIO@@", json.dumps(scenario)), headers)

    def wrong_key_lines(self, app):
        lines = app.stderr().splitlines()
        self.assertFalse([line for line in lines if WRONG_KEY in line], lines)
        return [line for line in lines if "key" in line]

    def frame(self, app):
        out = harness.run("xdotool", "getwindowgeometry", "--shell", app.window).stdout
        return {name: int(value) for name, value in (line.split("=") for line in out.split()) if name in {"X", "Y", "WIDTH", "HEIGHT"}}

    def test_the_bridge_surface_and_the_refusals_of_the_empty_grant(self):
        self.serve("surface")
        self.portal.page("/app/frame", "<p>frame</p>")
        self.start()
        got = self.portal.wait_report("surface")
        self.assertEqual((got["top"], got["sameOriginFrame"], got["srcdocFrame"]), (True, "undefined", "undefined"))
        self.assertEqual(got["labels"], ["main", "main"])
        self.assertEqual(got["path"], {"sep": "/", "delimiter": ":"})
        self.assertEqual(got["converted"], "asset://localhost/a%2Fb%20c")
        for (cmd, _, options, outcome), answer in zip(INVOCATIONS, got["invocations"], strict=True):
            with self.subTest(cmd=cmd, options=options):
                self.assertEqual(answer, outcome)
        self.assertEqual(got["preflight"], 200)
        self.assertEqual(got["unkeyed"], {"status": 500, "body": "missing Shell-Invoke-Key header", "verdict": None})

    @harness.x11_only(harness.NO_POSITIONS)
    def test_a_press_on_a_drag_region_and_print_are_refused_without_effect(self):
        self.serve("pressAndPrint")
        app = self.start()
        self.assertEqual(self.portal.wait_report("print"), refused("plugin:webview|print"))
        app.activate()
        before = self.frame(app)
        menu_bar = app.client_size()[1] - 900
        harness.run("xdotool", "mousemove", "--window", app.window, "240", str(menu_bar + 100))
        time.sleep(0.3)
        harness.run("xdotool", "mousedown", "1", "mousemove_relative", "--", "40", "40")
        time.sleep(0.3)
        harness.run("xdotool", "mouseup", "1")
        self.assertEqual(self.portal.wait_report("rejection"), "Command plugin:window|start_dragging not allowed by ACL")
        time.sleep(1)
        self.assertEqual(self.frame(app), before)
        self.assertEqual(len(app.windows()), 1, "no print dialog")

    def test_an_invocation_with_a_wrong_key_gets_no_answer_on_either_transport(self):
        self.serve("wrongKey")
        app = self.start()
        self.assertEqual(self.portal.wait_report("wrong-key-fetch"), {"error": "TypeError"})
        time.sleep(0.3)
        self.assertEqual(self.wrong_key_lines(app), [WRONG_KEY_LINE])
        self.portal.page("/app/next", "go")
        self.assertEqual(self.portal.wait_report("wrong-key-message"), [], "a callback was called")
        self.assertEqual(self.wrong_key_lines(app), [WRONG_KEY_LINE] * 2)

    def test_a_page_that_blocks_the_scheme_is_answered_over_the_message_channel(self):
        self.serve("blockedScheme", headers=[POLICY])
        self.start()
        got = self.portal.wait_report("blocked-scheme")
        self.assertEqual(got["answers"], [refused("plugin:app|version"), refused("plugin:window|start_dragging"),
                                          {"error": "Command greet not found"}])
        self.assertEqual(got["warnings"], ["IPC custom protocol failed, Shell will now use the postMessage interface instead"])
        self.assertEqual(len(got["blocked"]), 1, "the scheme was tried again after it failed")
        self.assertTrue(got["blocked"][0].startswith("ipc://localhost/"), got["blocked"])

    def test_replaced_globals_never_see_the_key(self):
        markers = [["fetch", '["/app/marker"]'], ["Headers", '[{"marker":"1"}]'], ["stringify", '[{"marker":1}]'],
                   ["set Shell-Invoke-Key", '["marker"]']]
        self.portal.routes["/app/marker"] = (200, [], b"")
        for transport, headers in (("scheme", []), ("message channel", [POLICY])):
            with self.subTest(transport=transport):
                self.serve("replacedGlobals", headers=headers)
                app = self.start()
                # One instance per session: the next start needs this one gone.
                self.addCleanup(app.cleanup)
                got = self.portal.wait_report("replaced-globals")
                # The answers prove that the real fetch or channel carried the calls.
                self.assertEqual(got["answers"], [refused("plugin:app|version"), {"error": "Command greet not found"}])
                # toJSON is asked of the page's own payloads, never of anything the bridge builds.
                self.assertEqual([entry for entry in got["seen"] if entry[0] != "toJSON"], markers)
                self.assertEqual({text for where, text in got["seen"] if where == "toJSON"}, {'[["marker"]]'})
                self.assertFalse([text for _, text in got["seen"] if re.search(r"Shell-Invoke-Key|__SHELL_INVOKE_KEY__", text)])
                app.cleanup()

    def test_a_body_of_any_size_reaches_the_handler_whole_up_to_the_limit(self):
        # The body of a text is its length plus 18 bytes ({"text":"…\ud800b"});
        # these end inside the first read, exactly at its end, exactly at the
        # end of the first slice after it, and several slices later.
        text_lengths = [100, 64 * KIB - 18, 64 * KIB + MIB - 18, 5 * MIB + 3]
        byte_lengths = [BODY_LIMIT, BODY_LIMIT + 1]
        self.serve("bodies", textLengths=text_lengths, byteLengths=byte_lengths)
        app = self.start()
        answers = self.portal.wait_report("bodies", timeout=90)
        for length, answer in zip(text_lengths, answers[:len(text_lengths)], strict=True):
            with self.subTest(text=length):
                self.assertRegex(answer["error"], rf"^\[json\.exception\.parse_error\.101\] parse error at line 1, column {length + 16}: ")
        self.assertEqual(answers[len(text_lengths):], [refused("plugin:load|bytes"),
                                                       {"error": f"request body is larger than {BODY_LIMIT} bytes"}])
        self.assertIsNone(app.process.poll())

    def test_an_aborted_large_body_gets_no_answer_and_the_next_invocation_does(self):
        # The engine takes the body in some tens of milliseconds and the shell
        # reads it over the next ones; the delays span both and more.
        delays = [0, 20, 40, 60, 90, 150, 400]
        self.serve("abortedBodies", bytes=BODY_LIMIT, delays=delays)
        app = self.start()
        outcomes = self.portal.wait_report("aborted-bodies", timeout=60)
        for delay, aborted, after in zip(delays, outcomes[::2], outcomes[1::2], strict=True):
            with self.subTest(delay=delay):
                # Aborted, or dropped for its made-up key: never answered.
                self.assertIn(aborted, ("AbortError", "TypeError"))
                self.assertEqual(after, refused("plugin:app|version"))
        self.assertIsNone(app.process.poll())
        self.assertNotIn("CRITICAL", app.stderr())

    @harness.x11_only(harness.NO_WINDOW_CONTROL)
    def test_no_event_reaches_the_page_and_the_close_button_ends_the_program(self):
        self.serve("events")
        app = self.start()
        got = self.portal.wait_report("listen")
        self.assertEqual(got, {"listen": refused("plugin:event|listen"), "reads": 0})
        harness.run("xdotool", "windowsize", app.window, "700", "1000")
        self.assertEqual(self.portal.wait_report("resized"), {"width": 700, "reads": 0})
        harness.run("xdotool", "windowmove", app.window, "50", "60")
        harness.run("xdotool", "windowminimize", "--sync", app.window, check=False)
        app.activate()
        harness.run("xdotool", "windowsize", app.window, "600", "1000")
        self.assertEqual(self.portal.wait_report("resized"), {"width": 600, "reads": 0})
        app.close_button()
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
