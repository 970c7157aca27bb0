"""Faults a hostile page could once trigger, each as the page that did it
and what must hold now: no signal and exit status 0, no answer to a stolen
key, the UI loop and memory within their bounds, nothing run in the next
page. Figures are printed as the other reliability scripts print them.
"""

import json
import re
import signal
import time

import common
import harness
from common import REFUSED, figure

OTHER_ORIGIN = f"http://localhost:{harness.PORT}"
PRINT_REFUSED = {"error": REFUSED.format("plugin:webview|print")}
MIB = 1024 * 1024
# The shell's dialog for a page's alert, confirm and prompt names no host.
DIALOG_TITLE = "Message from a web page"
LEAVE_QUESTION = "Leave this page? Changes you made may not be saved."
# The GTK spy reports the select lists as they are shown.
SPY = {"GTK_MODULES": harness.CONFIG["gtk_spy"], "LC_ALL": "C.UTF-8"}
# The portal's policy that makes the transport fall back to the channel.
CHANNEL_ONLY = ("Content-Security-Policy", "default-src 'self' 'unsafe-inline'; connect-src 'self'")


class Regressions(common.ReliabilityTest):
    def serve(self, name, headers=(), **scenario):
        self.portal.page("/app/", common.page("regressions.html", {"name": name, **scenario}), headers=list(headers))

    def assert_ends_with_zero(self, app, timeout=20):
        code = app.wait_exit(timeout)
        self.assertEqual(code, 0, f"ended by signal {-code}" if code < 0 else app.stderr()[-2000:])

    def test_blob_bodies_to_either_scheme_from_any_frame_crash_nothing(self):
        # The engine crashed handing such a body over, once the shell asked
        # for it: the local origin never asks, and the invocation scheme only
        # for a request with the run's key.
        self.portal.page("/app/blob_frame.html", (common.PORTAL / "blob_frame.html").read_text())
        self.serve("blobBodies", frame=f"{OTHER_ORIGIN}/app/blob_frame.html", settleMs=1000)
        app = self.start_probe()
        top = self.portal.wait_report("blob-bodies")
        self.assertEqual(top["ipc blob"], {"error": "TypeError: Load failed"})
        self.assertEqual(top["shell file"], {"ok": 200})
        self.assertEqual(len(top), 6)
        frame = self.portal.wait_report("frame-blob-bodies")
        self.assertEqual(len(frame), 4)
        self.assertEqual(self.portal.wait_report("after-blobs"), PRINT_REFUSED)
        self.assert_alive(app)
        app.close_button()
        self.assert_ends_with_zero(app)

    def test_document_open_hands_the_page_no_secret(self):
        self.serve("documentOpen")
        app = self.start_probe()
        got = self.portal.wait_report("document-open", timeout=60)
        figure("regressions.document_open.candidates_tried", got["tried"])
        self.assertEqual(got["answered"], 0, "a text the page saw was the key")
        self.assertFalse(got["channelTypeSeen"], "the channel's secret event type reached the page")
        self.assertEqual(got["afterwards"], PRINT_REFUSED)
        self.assert_alive(app)

    def test_the_end_of_the_run_with_work_in_flight_is_orderly(self):
        # Workers still parsing page texts used the registries and the shell
        # after they had gone: each way of ending crashed.
        ways = {"SIGTERM": lambda app: app.process.send_signal(signal.SIGTERM),
                "Ctrl+Q": lambda app: app.key("ctrl+q"),
                "close button": lambda app: app.close_button()}
        for name, end in ways.items():
            with self.subTest(end=name):
                self.forget_reports()
                self.serve("workInFlight", channelBytes=MIB - 1024, hugeBytes=16 * MIB, invokeBytes=4 * MIB, rounds=200,
                           delayMs=0)
                app = self.start_probe()
                self.portal.wait_report("working", timeout=30)
                time.sleep(0.3)
                ended = time.monotonic()
                end(app)
                self.assert_ends_with_zero(app)
                figure(f"regressions.end_with_work_in_flight.{name.replace(' ', '_').replace('+', '_')}_ms",
                       (time.monotonic() - ended) * 1000, "ms")
                app.cleanup()

    def test_a_flood_of_channel_texts_keeps_the_loop_and_memory_bounded(self):
        seconds = 5 if common.SHORT else 30
        self.serve("flood", largeBytes=MIB - 64, seconds=seconds)
        app = self.start_probe()
        idle = common.memory(app.process.pid)["ui"]
        sampler = common.MemorySampler(app.process.pid)
        self.portal.wait_report("flooding", timeout=30)
        started = time.monotonic()
        self.assertEqual(self.portal.wait_report("flooded", timeout=seconds + 60), PRINT_REFUSED)
        finished = time.monotonic()
        sampler.stop()
        late = common.loop_lateness(app, started, finished)
        growth = (sampler.peak("ui", started, finished) - idle) // 1024
        figure("regressions.flood.ui_loop_worst_late", late, "ms")
        figure("regressions.flood.ui_rss_growth", growth, "MiB")
        # Each refused 64 MiB text once cost the main loop half a second, and
        # thirty seconds of them 14 GB.
        self.assertLess(growth, 512)
        self.assertLess(late, 250)
        asked = time.monotonic()
        app.key("ctrl+q")
        self.assert_ends_with_zero(app, timeout=10)
        quit_ms = (time.monotonic() - asked) * 1000
        figure("regressions.flood.quit_ms", quit_ms, "ms")

    def test_huge_urls_and_headers_are_refused_before_they_are_copied(self):
        self.serve("hugeRequests", bytes=32 * MIB)
        app = self.start_probe()
        marks = {}
        while True:
            name, value = self.portal.reports.get(timeout=120)
            if name in ("request-start", "request-end"):
                marks.setdefault(value, []).append(time.monotonic())
            elif name == "huge-requests":
                results = value
                break
        for name, (started, ended) in marks.items():
            # Most of what is left is the engine's own: it builds the request
            # before the shell sees it.
            figure(f"regressions.huge_request.{name.replace(' ', '_')}.ui_loop_worst_late",
                   common.loop_lateness(app, started, ended), "ms")
            self.assertEqual(results[name], {"error": "TypeError: Load failed"}, name)
        self.assertEqual(results["afterwards"], PRINT_REFUSED)
        self.assert_alive(app)

    def test_answers_for_a_page_that_has_gone_are_not_run_in_the_next(self):
        self.portal.page("/app/next.html", (common.PORTAL / "next_page.html").read_text())
        self.serve("leave", headers=[CHANNEL_ONLY], payloadBytes=900 * 1024, count=30, delayMs=100,
                   next=f"{OTHER_ORIGIN}/app/next.html")
        app = self.start_probe()
        got = self.portal.wait_report("next-page", timeout=60)
        self.assertEqual(got["origin"], OTHER_ORIGIN)
        self.assertEqual(got["seen"], [], "an answer for the page before ran in this one")
        self.assert_alive(app)

    def test_every_invocation_settles_with_a_clear_error_on_both_transports(self):
        # Each of these invocations was left pending: the shell or its relay
        # refused them with a console line only, or dropped them.
        self.maxDiff = None
        self.serve("settle")
        app = self.start_probe()
        got = self.portal.wait_report("settled", timeout=120)
        not_json = {"error": "the invocation's payload cannot be written as JSON"}
        parse_error = r"^\[json\.exception\.parse_error\.101\] parse error at line 1, column \d+: .*surrogate U\+D800"
        for name in ("channel: a lone surrogate", "channel: a lone surrogate in the command"):
            lone = got.get(name, {})
            got[name] = bool(re.match(parse_error, lone.get("error", ""))) or lone
        self.assertEqual(got, {
            "channel: a lone surrogate": True,
            "channel: a lone surrogate in the command": True,
            "scheme: a function payload": not_json,
            "switch to the channel": PRINT_REFUSED,
            "channel: a function payload": not_json,
            "channel: 600,000 two-byte characters": {"error": "invocation message is larger than 1048576 bytes"},
            "channel: a payload too deep": {"error": "JSON nesting is deeper than 512 levels"},
            "channel: a page URL over 64 KiB": {"error": "the page's URL is longer than 65536 bytes"},
            "channel: a page URL with a stray percent sign": PRINT_REFUSED,
            # 33 wait within the relay's bound of 32 MiB beside the one the shell has.
            "channel: forty megabytes at once": {
                json.dumps(PRINT_REFUSED, separators=(",", ":")): 34,
                json.dumps({"error": "more than 33554432 bytes of invocations are on their way; this one is refused"},
                           separators=(",", ":")): 6},
        })
        self.assert_alive(app)

    def test_a_tooltip_of_megabytes_is_shown_cut_short_without_a_stall(self):
        # GTK laid the whole title out on the main loop: 20 kB held it for a
        # second, 2 MB for six, before the tooltip appeared.
        self.serve("longTooltip", bytes=2 * MIB)
        app = self.start_probe()
        self.portal.wait_report("tooltip-ready")
        app.activate()
        rested = time.monotonic()
        harness.run("xdotool", "mousemove", "--window", app.window, "200", "300")
        harness.run("xdotool", "mousemove", "--window", app.window, "210", "310")
        tooltip = self.wait_window(app, lambda window: window != app.window)
        late = common.lateness_until_now(app, rested)
        figure("regressions.long_tooltip.ui_loop_worst_late", late, "ms")
        self.assertLess(late, 250)
        self.assertIsNotNone(tooltip, "no tooltip was shown")
        height = self.height(tooltip)
        figure("regressions.long_tooltip.height", height, "px")
        self.assertLess(height, 400, "the tooltip holds more than a few lines")
        self.assert_alive(app)

    def test_a_dialog_of_megabytes_is_shown_without_a_stall_and_answered(self):
        # The engine's own dialog laid the whole message out as it was made:
        # an alert of 2 MB held the loop for six seconds, and no user had to
        # do anything for it.
        cases = [("alert", "Return", "none"), ("confirm", "Return", True), ("confirm", "Escape", False),
                 ("prompt", "Return", "kept"), ("prompt", "Escape", None)]
        for kind, key, answer in cases:
            with self.subTest(kind=kind, key=key):
                self.forget_reports()
                self.serve("dialog", kind=kind, bytes=2 * MIB)
                app = self.start_probe()
                try:
                    self.portal.wait_report("dialog-asking")
                    asked = time.monotonic()
                    dialog = self.wait_window(app, lambda window: window != app.window and
                                              harness.run("xdotool", "getwindowname", window).stdout.strip() == DIALOG_TITLE)
                    late = common.lateness_until_now(app, asked)
                    figure(f"regressions.long_dialog.{kind}.ui_loop_worst_late", late, "ms")
                    self.assertLess(late, 100)
                    self.assertIsNotNone(dialog, "no dialog was shown")
                    self.assertLess(self.height(dialog), 600, "the dialog grew with its message instead of scrolling")
                    harness.run("xdotool", "windowactivate", "--sync", dialog, check=False)
                    harness.run("xdotool", "key", key)
                    self.assertEqual(self.portal.wait_report("dialog-answer"), answer)
                    self.assert_alive(app)
                finally:
                    app.cleanup()

    def test_a_confirm_reaches_a_screen_reader_whole(self):
        # The engine's dialog, drawn inside the view, left no trace on the
        # accessibility bus, and the shell's own one cut a longer message at
        # 1,000 bytes: the employee answered a question they could not read.
        # Past a few megabytes the start is shown with a note of the rest.
        for size, left_out in [(20, 0), (1500, 0), (3 * MIB, 0), (6 * MIB, 2 * MIB)]:
            with self.subTest(size=size):
                self.forget_reports()
                self.serve("dialog", kind="confirm", bytes=size)
                app = self.start_probe()
                try:
                    self.portal.wait_report("dialog-asking")
                    message = "x " * (size // 2)
                    shown = self.dialog_texts(app, lambda text: text.startswith("x x"))
                    self.assertEqual(len(shown), 1, "no one text of the dialog holds the message")
                    if left_out:
                        note = f"[{left_out} more bytes not shown]"
                        self.assertTrue(shown[0].endswith(note), shown[0][-80:])
                        self.assertTrue(message.startswith(shown[0][:-len(note)]))
                        self.assertEqual(len(shown[0]) - len(note), size - left_out)
                    else:
                        self.assertEqual(shown[0], message)
                    dialog = self.wait_window(app, lambda window: window != app.window)
                    harness.run("xdotool", "windowactivate", "--sync", dialog, check=False)
                    harness.run("xdotool", "key", "Return")
                    self.assertEqual(self.portal.wait_report("dialog-answer"), True)
                finally:
                    app.cleanup()

    def test_the_leave_question_reaches_a_screen_reader(self):
        # The engine drew the before-unload question inside the view too, and
        # left no trace of it on the accessibility bus.
        self.serve("unsaved")
        app = self.start_probe()
        self.portal.wait_report("unsaved-ready")
        app.key("a")
        self.portal.wait_report("typed")
        app.close_button()
        self.portal.wait_report("unsaved-asked")
        # Read and answered as a screen reader user would: its text, then its buttons.
        for button in ("Stay", "Leave"):
            self.assertEqual(self.dialog_texts(app, lambda text: text == LEAVE_QUESTION), [LEAVE_QUESTION])
            self.assertTrue(harness.accessibility("press", app.process.pid, DIALOG_TITLE, button))
            if button == "Stay":
                harness.wait_until(lambda: len(app.windows()) == 1, what="the question answered")
                self.assert_alive(app)
                app.close_button()
                self.portal.wait_report("unsaved-asked")
        self.assert_ends_with_zero(app)

    def test_a_frame_of_another_origin_cannot_speak_as_the_portal(self):
        # The shell's dialog was titled with the top page's host whichever
        # frame asked, so a frame of another origin spoke as the portal.
        self.portal.page("/app/frame_dialog.html", common.page("regressions.html", {"name": "dialog", "kind": "confirm", "bytes": 1500}))
        self.serve("frame", frame=f"{OTHER_ORIGIN}/app/frame_dialog.html")
        app = self.start_probe()
        self.portal.wait_report("dialog-asking")
        dialog = self.wait_window(app, lambda window: window != app.window)
        self.assertIsNotNone(dialog, "no dialog window was shown")
        self.assertEqual(harness.run("xdotool", "getwindowname", dialog).stdout.strip(), DIALOG_TITLE)
        self.assertEqual(self.dialog_texts(app, lambda text: text.startswith("x x")), ["x " * 750])
        harness.run("xdotool", "windowactivate", "--sync", dialog, check=False)
        harness.run("xdotool", "key", "Escape")
        self.assertEqual(self.portal.wait_report("dialog-answer"), False)

    def test_a_select_of_many_or_long_options_opens_without_a_stall(self):
        # The engine's dropdown made one GTK menu item per option and laid
        # them all out: 30,000 options held the loop four seconds when the
        # user opened it, one option of 2 MB nearly three.
        for options, long_bytes in [(30000, 0), (1, 2 * MIB)]:
            with self.subTest(options=options, long_bytes=long_bytes):
                self.forget_reports()
                self.serve("select", options=options, longBytes=long_bytes)
                app = self.start_probe(env=SPY)
                try:
                    self.portal.wait_report("select-ready")
                    opened = self.open_select(app)
                    late = common.lateness_until_now(app, opened)
                    name = "long_option" if long_bytes else f"{options}_options"
                    figure(f"regressions.select.{name}.ui_loop_worst_late", late, "ms")
                    self.assertLess(late, 100)
                    if options > 1:
                        # A click on a row chooses it: a row near the top, below the element.
                        harness.run("xdotool", "mousemove", "--window", app.window, "100", "300", "click", "1")
                        self.assertRegex(self.portal.wait_report("select-change"), r"^o([1-9]|1[0-9])$")
                        self.open_select(app)
                    app.key("End", "Return")
                    self.assertEqual(self.portal.wait_report("select-change"), "last")
                    # Escape leaves the element as it is: the next change is the next choice.
                    self.open_select(app)
                    app.key("Escape")
                    self.open_select(app)
                    app.key("Home", "Return")
                    self.assertEqual(self.portal.wait_report("select-change"), "o0")
                    self.assert_alive(app)
                finally:
                    app.cleanup()

    def test_opening_moving_searching_and_choosing_in_a_huge_select_keep_the_loop_on_time(self):
        # Type-ahead search compared every whole label: each key held the loop
        # 0.13-0.24 s for 10,000 options of a kilobyte. 100,000 options took
        # 0.1 s to fill the list, and 30,000 options of a kilobyte opened,
        # if at all, only after the engine's own work on them.
        for options, option_bytes in [(10000, 1001), (30000, 1001), (100000, 0)]:
            with self.subTest(options=options, option_bytes=option_bytes):
                self.forget_reports()
                self.serve("select", options=options, optionBytes=option_bytes, longBytes=0)
                app = self.start_probe(env=SPY)
                try:
                    self.portal.wait_report("select-ready", timeout=60)
                    # The engine itself takes seconds to hand over 30,000 long options.
                    opened = self.open_select(app, timeout=60)
                    self.wait_list(app)
                    name = f"{options}x{option_bytes}"
                    worst = {"open": common.lateness_until_now(app, opened)}
                    # Moves first; then a text no label starts with, which makes the
                    # search read every row, and a search that finds its row.
                    for key in ["End", "Home", "Page_Down", "z", "BackSpace", "o", "p", "t", "i", "o", "n", "space", "1",
                                "2", "Return"]:
                        pressed = time.monotonic()
                        app.key(key)
                        worst[key] = max(worst.get(key, 0), common.lateness_until_now(app, pressed))
                    for key, late in worst.items():
                        figure(f"regressions.select_search.{name}.{key}.ui_loop_worst_late", late, "ms")
                    self.assertLess(max(worst.values()), 100, worst)
                    self.assertEqual(self.portal.wait_report("select-change"), "o12")
                    self.assert_alive(app)
                finally:
                    app.cleanup()

    def test_options_swapped_while_the_list_is_open_are_not_chosen_by_position(self):
        # The engine applied the picked row's position to the options the
        # page held by then: the employee picked "option 2" and got whatever
        # the page had put in its place.
        self.serve("select", options=2000, longBytes=0, swapAfterMs=1500)
        app = self.start_probe(env=SPY)
        self.portal.wait_report("select-ready")
        self.open_select(app)
        self.wait_list(app)
        self.portal.wait_report("options-swapped")
        app.key("Down", "Down", "Return")
        # Opened again, the list shows what the page holds now, and a pick there is chosen.
        self.open_select(app)
        self.wait_list(app)
        app.key("Down", "Return")
        self.assertEqual(self.portal.wait_report("select-change"), "s1", "an option the employee never saw was chosen")
        self.assert_alive(app)

    def test_a_short_select_is_the_engines_own_menu(self):
        self.serve("select", options=3, longBytes=0)
        app = self.start_probe(env=SPY)
        self.portal.wait_report("select-ready")
        self.open_select(app)
        app.key("Down", "Down", "Down", "Return")
        self.assertEqual(self.portal.wait_report("select-change"), "last")

    @staticmethod
    def open_select(app, timeout=10):
        """Clicks the page's select element and waits until its list is shown,
        the engine's popup window or the shell's popover (the program runs with
        the GTK spy); the time just before the click."""
        def lists_shown():
            shown = ("spy: popup-mapped GtkWindow", "spy: popover-mapped ")
            return sum(line.startswith(shown) for line in app.stderr().splitlines())
        shown = lists_shown()
        app.activate()
        clicked = time.monotonic()
        harness.run("xdotool", "mousemove", "--window", app.window, "100", "100", "click", "1")
        harness.wait_until(lambda: lists_shown() > shown, timeout=timeout, what="the select's list")
        return clicked

    @staticmethod
    def wait_list(app, timeout=30):
        """Waits until the shell's list of a select's options shows (a table on the accessibility bus)."""
        deadline = time.monotonic() + timeout
        while not harness.accessibility("showing", app.process.pid, "table"):
            if time.monotonic() > deadline:
                raise AssertionError(f"the list of options did not open within {timeout} s")
            time.sleep(0.2)

    @staticmethod
    def dialog_texts(app, wanted, timeout=20):
        """The wanted texts of the shell's dialog as a screen reader reads them, with the
        line breaks the dialog adds taken out; empty when none came by the timeout."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            texts = harness.accessibility("texts", app.process.pid, DIALOG_TITLE, timeout=60)
            found = [text.replace("\n", "") for text in texts if wanted(text)]
            if found:
                return found
            time.sleep(0.2)
        return []

    @staticmethod
    def height(window):
        geometry = harness.run("xdotool", "getwindowgeometry", "--shell", window).stdout
        return int(geometry.split("HEIGHT=")[1].split()[0])

    @staticmethod
    def wait_window(app, wanted, timeout=5):
        """The first shown window of the program that is wanted, or None when none is by the timeout."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for window in app.windows():
                if wanted(window):
                    return window
            time.sleep(0.1)
        return None


if __name__ == "__main__":
    common.main()
