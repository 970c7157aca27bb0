"""The user stays in charge of the window whatever the page does: the
application's shortcuts act while the page hangs or shows dialog after
dialog, in the shell's own windows too, the window that asks whether its
page may be left comes forward, and a second start presents the window."""

import os
import subprocess
import time

import harness

REPORT = '<script src="/app/report.js"></script>'
# Ready, then busy for good, as a page stuck in a loop is.
HANGING_PAGE = f"""<!doctype html><meta charset="utf-8">{REPORT}<script>
  addEventListener("load", () => {{ report("hanging", null); setTimeout(() => {{ for (;;) {{}} }}, 500); }});
</script>"""
# Dialogs one after another, each with a message long enough for the shell's own dialog.
DIALOGS_PAGE = f"""<!doctype html><meta charset="utf-8">{REPORT}<script>
  const count = Number(new URLSearchParams(location.search).get("count"));
  addEventListener("load", () => setTimeout(() => {{
    const message = "x ".repeat(100000);
    for (let index = 0; index < count; index += 1) alert(message);
    report("done", null);
  }}, 300));
</script>"""
# Unsaved work once the user has typed, as a flow editor with undeployed changes has.
UNSAVED_PAGE = f"""<!doctype html><meta charset="utf-8">{REPORT}<input id="field" autofocus><script>
  addEventListener("beforeunload", (event) => {{ event.preventDefault(); event.returnValue = ""; report("asked", null); }});
  addEventListener("keydown", (event) => report("keydown", event.key));
  addEventListener("load", () => {{ document.getElementById("field").focus(); report("loaded", null); }});
</script>"""
# Keeps Ctrl+W once it has been busy for `busy` ms, and says so a while after.
KEEPING_PAGE = f"""<!doctype html><meta charset="utf-8">{REPORT}<script>
  const busy = Number(new URLSearchParams(location.search).get("busy"));
  addEventListener("keydown", (event) => {{
    if (!(event.ctrlKey && event.key === "w")) return;
    const until = performance.now() + busy;
    while (performance.now() < until) {{}}
    event.preventDefault();
    report("kept", null);
    setTimeout(() => report("still-here", null), 1000);
  }});
  addEventListener("load", () => report("loaded", null));
</script>"""
# From the key to the end of the run: the bound on the page's answer, then
# the bound on the leave question that a hung page cannot answer either.
QUIT_WITHIN = 5
# The shell's own dialog that asks whether the page may be left.
QUESTION_TITLE = "Message from a web page"
NO_STATE_FROM_WAYLAND = ("Wayland shows no client the stacking order, the active window or another "
                         "client's minimised state")


def x_stacking():
    """The managed windows, bottom first, as decimal ids."""
    listed = harness.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING").stdout.split("#", 1)[1]
    return [str(int(window.strip(), 16)) for window in listed.split(",")]


def window_state(window):
    return harness.run("xprop", "-id", window, "_NET_WM_STATE").stdout


class Keys(harness.PortalTest):
    wayland_seat = True

    def setUp(self):
        super().setUp()
        self.portal.routes["/app/report.js"] = (200, [("Content-Type", "text/javascript")], (harness.PORTAL / "report.js").read_bytes())

    def assert_quits_soon(self, app, pressed):
        code = app.wait_exit(QUIT_WITHIN + 5)
        took = time.monotonic() - pressed
        print(f"figure: keys.key_to_exit = {took:.2f} s", flush=True)
        self.assertEqual(code, 0)
        self.assertLess(took, QUIT_WITHIN)

    def other_window(self, app, not_this=None, timeout=10):
        """A shown window of the program other than the main one (and `not_this`)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for window in app.windows():
                if window not in (app.window, not_this) and (not harness.WAYLAND or window != harness.TITLE):
                    return window
            time.sleep(0.1)
        raise AssertionError("no other window appeared")

    def focus(self, window):
        if harness.WAYLAND:
            # No client can focus a window there; the compositor focuses a new one.
            self.desktop.activate(window)
            time.sleep(0.5)
        else:
            self.desktop.activate(window)

    def test_ctrl_q_quits_while_the_page_hangs(self):
        # The key went to a page that never answered it, and was lost.
        self.portal.page("/app/", HANGING_PAGE)
        app = self.start()
        self.portal.wait_report("hanging")
        # Well into the hang, and before the engine itself calls the page unresponsive.
        time.sleep(1.5)
        app.activate()
        pressed = time.monotonic()
        harness.run("xdotool", "key", "ctrl+q")
        self.assert_quits_soon(app, pressed)

    def test_a_page_that_answers_within_the_bound_keeps_a_shortcut_and_one_too_slow_does_not(self):
        # Ctrl+W would close the last window and end the run.
        for busy, kept in [(0, True), (200, True), (1500, False)]:
            with self.subTest(busy=busy):
                self.forget_reports()
                self.portal.routes["/app/"] = (302, [("Location", f"/app/keeping.html?busy={busy}")], b"")
                self.portal.page("/app/keeping.html", KEEPING_PAGE)
                app = self.start()
                try:
                    self.portal.wait_report("loaded")
                    app.key("ctrl+w")
                    if kept:
                        self.portal.wait_report("still-here")
                        self.assertIsNone(app.process.poll(), "the window closed on a key the page kept")
                    else:
                        self.assertEqual(app.wait_exit(), 0)
                finally:
                    app.cleanup()

    def test_close_window_in_a_window_of_the_shells_own_closes_that_window(self):
        # The long-message dialog: closed, it answers the page, and the page goes on.
        self.portal.routes["/app/"] = (302, [("Location", "/app/dialogs.html?count=1")], b"")
        self.portal.page("/app/dialogs.html", DIALOGS_PAGE)
        app = self.start()
        self.focus(self.other_window(app))
        harness.run("xdotool", "key", "ctrl+w")
        self.portal.wait_report("done")
        self.assertIsNone(app.process.poll())
        self.assertEqual(app.windows(), [app.window])

    def test_ctrl_q_quits_from_the_shells_own_dialog_and_over_dialog_after_dialog(self):
        # The shell's dialog carried none of the application's shortcuts, and
        # the main window's key waited for a page held in its dialog.
        cases = [("in the dialog", 1, 0), ("in the third of fifty dialogs", 50, 2)]
        if not harness.WAYLAND:
            cases.append(("in the main window over fifty dialogs", 50, -1))
        for name, count, answered in cases:
            with self.subTest(name):
                self.forget_reports()
                self.portal.routes["/app/"] = (302, [("Location", f"/app/dialogs.html?count={count}")], b"")
                self.portal.page("/app/dialogs.html", DIALOGS_PAGE)
                app = self.start()
                try:
                    dialog = self.other_window(app)
                    for _ in range(max(answered, 0)):
                        self.focus(dialog)
                        harness.run("xdotool", "key", "Return")
                        if not harness.WAYLAND:
                            harness.wait_until(lambda: dialog not in app.windows(), what="the dialog answered")
                        dialog = self.other_window(app, not_this=None if harness.WAYLAND else dialog)
                    if answered < 0:
                        app.activate()
                    else:
                        self.focus(dialog)
                    pressed = time.monotonic()
                    harness.run("xdotool", "key", "ctrl+q")
                    self.assert_quits_soon(app, pressed)
                finally:
                    app.cleanup()

    def test_the_leave_question_comes_above_the_about_panel_with_the_focus(self):
        self.portal.page("/app/", UNSAVED_PAGE)
        app = self.start()
        self.portal.wait_report("loaded")
        app.key("a")
        self.assertEqual(self.portal.wait_report("keydown"), "a")
        app.key("F10", "Down", "Return")
        about = app.find_window("About Norvak", timeout=10)
        self.desktop.activate(about)
        harness.run("xdotool", "key", "ctrl+q")
        self.portal.wait_report("asked")
        question = app.find_window(QUESTION_TITLE, timeout=10)
        if harness.WAYLAND:
            # No stacking order to read there; the focus shows in the windows' accessible states.
            harness.wait_until(lambda: [window["name"] for window in self.desktop.windows_of(app.process.pid)
                                        if "active" in window["states"]] == [QUESTION_TITLE], what="the question active")
        else:
            harness.wait_until(lambda: harness.x_active_window() == question, what="the question active")
            stacking = x_stacking()
            self.assertGreater(stacking.index(question), stacking.index(about), "the question is under the About panel")
            self.assertGreater(stacking.index(app.window), stacking.index(about), "the asking window is under the About panel")
        # Return is Leave, in the shell's question that has the focus.
        harness.run("xdotool", "key", "Return")
        self.assertEqual(app.wait_exit(), 0)

    @harness.x11_only(NO_STATE_FROM_WAYLAND)
    def test_a_second_start_presents_a_minimised_or_covered_window(self):
        self.portal.page_file("/app/", "editing.html")
        for name in ("minimised", "covered"):
            with self.subTest(name):
                app = self.start()
                cover = None
                try:
                    if name == "minimised":
                        harness.run("xdotool", "windowminimize", "--sync", app.window)
                        harness.wait_until(lambda: "_NET_WM_STATE_HIDDEN" in window_state(app.window), what="minimised")
                    else:
                        cover = subprocess.Popen(["xmessage", "-geometry", "1200x1000+0+0", "cover"])
                        found = []
                        harness.wait_until(lambda: found.extend(harness.run(
                            "xdotool", "search", "--onlyvisible", "--class", "^Xmessage$", check=False).stdout.split()) or found,
                            what="the covering window")
                        self.desktop.activate(found[0])
                        self.assertGreater(x_stacking().index(found[0]), x_stacking().index(app.window))
                    second = harness.App(home=app.home, desktop=self.desktop)
                    self.assertEqual(second.wait_exit(), 0)
                    second.cleanup()
                    harness.wait_until(lambda: harness.x_active_window() == app.window, what="the window active")
                    self.assertNotIn("_NET_WM_STATE_HIDDEN", window_state(app.window))
                    self.assertEqual(x_stacking()[-1], app.window, "the window is not on top")
                finally:
                    if cover:
                        cover.kill()
                        cover.wait()
                    app.cleanup()


if __name__ == "__main__":
    harness.main()
