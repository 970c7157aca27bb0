"""Clipboard reads of the real program: a page that reads the clipboard gets it
only when the employee presses the Paste button beside the pointer, or Return;
every other way out denies the read, and pasting into a field stays as it is."""

import os
import signal
import subprocess
import time

import harness
from test_web_view import SPY, spy_lines, wait_spy

TEXT = "geplakt uit een andere app: € 12,50"
# Past the time the button ignores presses for, counted from its spy report.
ARMING = 0.5


class Clipboard(harness.PortalTest):
    def setUp(self):
        super().setUp()
        self.portal.routes["/app/report.js"] = (200, [("Content-Type", "text/javascript")], (harness.PORTAL / "report.js").read_bytes())
        self.portal.page_file("/app/", "clipboard.html")
        # Another program owns the clipboard, as a desktop application would.
        owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-t", "text/plain;charset=utf-8", "-quiet"],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owner.stdin.write(TEXT.encode())
        owner.stdin.close()
        self.addCleanup(owner.wait, 10)
        self.addCleanup(owner.kill)
        harness.wait_until(lambda: harness.run("xclip", "-selection", "clipboard", "-o", check=False).stdout == TEXT,
                           what="the clipboard's text")

    def open_page(self):
        app = self.start(env=SPY)
        shown = self.portal.wait_report("shown")
        self.assertEqual((shown["secure"], shown["readText"]), (True, "function"), shown)
        self.point_at(app, 400, 500)
        return app

    def point_at(self, app, x, y):
        """Moves the pointer to a point of the page, below the menu bar."""
        app.activate()
        top = app.client_size()[1] - 900
        harness.run("xdotool", "mousemove", "--window", app.window, str(x), str(y + top))

    def button(self, app, count):
        """The place of the count-th Paste button on the screen, once it shows and counts."""
        label, *place = wait_spy(app, "popover", count)[-1].split()
        self.assertEqual(label, "Paste")
        time.sleep(ARMING)
        return tuple(map(int, place))

    def pointer(self):
        where = dict(line.split("=") for line in harness.run("xdotool", "getmouselocation", "--shell").stdout.split())
        return int(where["X"]), int(where["Y"])

    def test_a_read_waits_for_the_button_beside_the_pointer_and_a_real_click_allows_it(self):
        app = self.open_page()
        pointer_x, pointer_y = self.pointer()
        harness.run("xdotool", "key", "r")
        x, y, width, height = self.button(app, 1)
        self.assertTrue(self.portal.reports.empty(), "the page had an answer before the button was pressed")
        # Beside the pointer, and not under it, so a click already on its way misses it.
        self.assertTrue(x - width < pointer_x < x + 2 * width and pointer_y < y < pointer_y + 3 * height,
                        (pointer_x, pointer_y, x, y, width, height))
        harness.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
        self.assertEqual(self.portal.wait_report("read"), {"number": 1, "text": TEXT})
        wait_spy(app, "popover-hidden", 1)
        # The press answered that read only: the next one waits for a button of its own.
        harness.run("xdotool", "key", "Return")
        self.button(app, 2)
        harness.run("xdotool", "key", "Return")
        self.assertEqual(self.portal.wait_report("read"), {"number": 2, "text": TEXT})

    def test_escape_a_click_elsewhere_and_the_page_going_away_deny_the_read(self):
        app = self.open_page()
        cases = [  # how the button is left, then what the page learns of its read
            ("Escape", lambda place: harness.run("xdotool", "key", "Escape")),
            ("a click elsewhere in the page", lambda place: (self.point_at(app, 40, 800), harness.run("xdotool", "click", "1"))),
        ]
        for number, (what, leave) in enumerate(cases, 1):
            with self.subTest(what):
                self.point_at(app, 400, 500)
                harness.run("xdotool", "key", "r")
                leave(self.button(app, number))
                self.assertEqual(self.portal.wait_report("read"), {"number": number, "error": "NotAllowedError"})
                wait_spy(app, "popover-hidden", number)
        with self.subTest("the page going away"):
            # The engine holds the page's process still while it waits for the
            # answer, so the page cannot navigate meanwhile; it can end.
            self.point_at(app, 400, 500)
            harness.run("xdotool", "key", "r")
            self.button(app, 3)
            for pid in harness.descendants(app.process.pid):
                if harness.process_name(pid).startswith("WebKitWebProces"):
                    os.kill(pid, signal.SIGKILL)
            wait_spy(app, "popover-hidden", 3)
            harness.run("xdotool", "key", "Return")
            self.assertIsNone(app.process.poll(), app.stderr())

    def test_closing_the_window_while_the_button_shows_ends_the_program_cleanly(self):
        app = self.open_page()
        harness.run("xdotool", "key", "r")
        self.button(app, 1)
        app.close_button()
        self.assertEqual(app.wait_exit(), 0, app.stderr())

    def test_the_return_that_made_the_page_read_does_not_answer_it_tapped_or_held(self):
        app = self.open_page()
        cases = [  # how Return is pressed in the page, which reads on its keydown
            ("tapped", lambda: harness.run("xdotool", "key", "Return")),
            ("held past the key's repeat", lambda: harness.run("xdotool", "keydown", "Return", "sleep", "1.5", "keyup", "Return")),
        ]
        for number, (what, press) in enumerate(cases, 1):
            with self.subTest(what):
                press()
                self.button(app, number)
                self.assertEqual(len(spy_lines(app, "popover-hidden")), number - 1, "the Return answered the read")
                harness.run("xdotool", "key", "Escape")
                self.assertEqual(self.portal.wait_report("read"), {"number": number, "error": "NotAllowedError"})
                wait_spy(app, "popover-hidden", number)

    def test_pasting_into_a_field_needs_no_button(self):
        app = self.start(env=SPY)
        self.portal.wait_report("shown")
        self.point_at(app, 100, 60)
        harness.run("xdotool", "click", "1")
        app.key("ctrl+v")
        self.assertEqual(self.portal.wait_report("field"), TEXT)
        self.assertEqual(spy_lines(app, "popover"), [])


if __name__ == "__main__":
    harness.main()
