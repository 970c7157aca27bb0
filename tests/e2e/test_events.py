"""Shell events in a real window and web view, with listen permitted.

The shipped grant allows no event command, so these tests run the events
probe: the same program with a grant that lets window "main" run them.
"""

import json
import os
import shutil
import tempfile
import time
from pathlib import Path

import harness

PROBE = os.environ["NORVAK_EVENTS_PROBE"]
CONTENT_HEIGHT = 900

ANY = {"kind": "Any"}


def labelled(kind, label="main"):
    return {"kind": kind, "label": label}


class ShellEvents(harness.PortalTest):
    def setUp(self):
        super().setUp()
        self.portal.routes["/app/report.js"] = (200, [("Content-Type", "text/javascript")], (harness.PORTAL / "report.js").read_bytes())

    def serve(self, listeners, emissions=()):
        html = (harness.PORTAL / "events.html").read_text()
        html = html.replace("@@LISTENERS@@", json.dumps(listeners)).replace("@@EMISSIONS@@", json.dumps(list(emissions)))
        self.portal.page("/app/", html)

    def start_probe(self):
        app = harness.App(binary=PROBE)
        self.apps.append(app)
        app.wait_window()
        ids = self.portal.wait_report("listening")
        self.assertIsInstance(ids, list, f"a listen was refused: {ids}")
        return app, ids

    def no_report(self, name, seconds):
        with self.assertRaises(AssertionError, msg=f"unexpected report {name!r}"):
            self.portal.wait_report(name, timeout=seconds)

    def drag_files_onto(self, app, files):
        harness.drag_files(app.window, files, 240, harness.geometry(app.window)[1] - CONTENT_HEIGHT + 450)

    # Holding a window open

    def test_a_window_main_close_listener_keeps_the_window_open_and_receives_the_request(self):
        self.serve([{"name": "closing", "event": "shell://close-requested", "target": labelled("Window")}])
        app, ids = self.start_probe()
        app.close_button()
        got = self.portal.wait_report("closing")
        self.assertEqual((got["event"], got["payload"], got["id"]), ("shell://close-requested", None, ids[0]))
        time.sleep(1)
        self.assertIsNone(app.process.poll(), "the program ended: the listener did not hold the window open")
        self.assertIn(app.window, app.windows())

    def test_an_any_close_listener_does_not_keep_the_window_open(self):
        self.serve([{"name": "closing", "event": "shell://close-requested", "target": ANY}])
        app, _ = self.start_probe()
        app.close_button()
        self.assertEqual(app.wait_exit(), 0)

    def test_an_any_close_listener_receives_the_request_before_the_window_closes(self):
        self.serve([{"name": "closing", "event": "shell://close-requested", "target": ANY}])
        app, ids = self.start_probe()
        app.close_button()
        self.assertEqual(app.wait_exit(), 0)
        got = self.portal.wait_report("closing", timeout=5)
        self.assertEqual((got["event"], got["payload"], got["id"]), ("shell://close-requested", None, ids[0]))

    def test_quit_ends_the_program_without_a_close_request(self):
        self.serve([{"name": "closing", "event": "shell://close-requested", "target": ANY},
                    {"name": "destroyed", "event": "shell://destroyed", "target": ANY}])
        app, _ = self.start_probe()
        app.key("ctrl+q")
        self.assertEqual(app.wait_exit(), 0)
        self.no_report("closing", 1.5)
        self.no_report("destroyed", 0.5)

    def test_close_window_is_a_close_request_like_the_close_button(self):
        self.serve([{"name": "closing", "event": "shell://close-requested", "target": labelled("Window")}])
        app, _ = self.start_probe()
        app.key("ctrl+w")
        self.assertEqual(self.portal.wait_report("closing")["event"], "shell://close-requested")
        time.sleep(1)
        self.assertIsNone(app.process.poll(), "the program ended: the listener did not hold the window open")

    # Matching

    def test_an_any_label_main_listener_gets_drag_events_but_no_resize_events(self):
        self.serve([
            {"name": "resize-any-label", "event": "shell://resize", "target": labelled("AnyLabel")},
            {"name": "resize-window", "event": "shell://resize", "target": labelled("Window")},
            {"name": "drag-enter", "event": "shell://drag-enter", "target": labelled("AnyLabel")},
            {"name": "drag-over", "event": "shell://drag-over", "target": labelled("AnyLabel")},
            {"name": "drag-drop", "event": "shell://drag-drop", "target": labelled("AnyLabel")},
        ])
        app, _ = self.start_probe()
        harness.run("xdotool", "windowsize", app.window, "700", "1000")
        resized = self.portal.wait_report("resize-window")
        self.assertTrue(all(isinstance(resized["payload"][key], int) for key in ("width", "height")), resized)
        self.no_report("resize-any-label", 1.5)

        folder = Path(tempfile.mkdtemp(prefix="norvak-events-"))
        self.addCleanup(shutil.rmtree, folder, True)
        dragged = folder / "loon strook.pdf"
        dragged.write_text("x")
        self.drag_files_onto(app, [dragged])
        entered = self.portal.wait_report("drag-enter")
        self.assertEqual(entered["payload"]["paths"], [str(dragged)])
        self.assertEqual(set(entered["payload"]["position"]), {"x", "y"})
        over = self.portal.wait_report("drag-over")
        self.assertEqual(over["keys"], ["position"], "drag-over carries no paths key")
        dropped = self.portal.wait_report("drag-drop")
        self.assertEqual(dropped["payload"]["paths"], [str(dragged)])

    def test_emit_to_window_main_reaches_any_label_and_window_listeners_but_not_webview_window(self):
        self.serve(
            [
                {"name": "by-any-label", "event": "ping", "target": labelled("AnyLabel")},
                {"name": "by-window", "event": "ping", "target": labelled("Window")},
                {"name": "by-webview-window", "event": "ping", "target": labelled("WebviewWindow")},
            ],
            [{"command": "emit_to", "args": {"target": labelled("Window"), "event": "ping", "payload": {"n": 1}}}],
        )
        _, ids = self.start_probe()
        self.assertEqual(self.portal.wait_report("emitted"), 1)
        self.assertEqual(self.portal.wait_report("by-any-label"), {"event": "ping", "payload": {"n": 1}, "id": ids[0], "keys": ["n"]})
        self.assertEqual(self.portal.wait_report("by-window")["id"], ids[1])
        self.no_report("by-webview-window", 1.5)

    # Payloads

    def test_theme_changed_delivers_the_string_dark(self):
        self.serve([{"name": "theme", "event": "shell://theme-changed", "target": ANY}],
                   [{"command": "emit", "args": {"event": "probe:prefer-dark"}}])
        self.start_probe()
        got = self.portal.wait_report("theme")
        self.assertEqual(got["payload"], "dark")


if __name__ == "__main__":
    harness.main()
