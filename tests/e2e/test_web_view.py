"""The web view of the real program: website data, new windows, downloads, links
other programs would open, documents, drags, the context menu, side buttons,
media, printing, the title, a dying web process, and how pages are drawn."""

import json
import os
import shutil
import signal
import tempfile
import time
from pathlib import Path

import harness

APP_ID = harness.APP_ID
CONTENT_HEIGHT = 900
# A GTK module that reports on stderr what the window shows (tests/e2e/gtk_spy.c).
SPY = {"GTK_MODULES": harness.CONFIG["gtk_spy"], "LC_ALL": "C.UTF-8"}


def page(scenario):
    return (harness.PORTAL / "web_view.html").read_text().replace("@@SCENARIO@@", json.dumps(scenario))


def red_page_pdf():
    """A one-page PDF, its page filled with red."""
    paint = b"1 0 0 rg 0 0 200 200 re f"
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
               b"<< /Length %d >>\nstream\n%s\nendstream" % (len(paint), paint)]
    document, offsets = b"%PDF-1.4\n", []
    for number, content in enumerate(objects, 1):
        offsets.append(len(document))
        document += b"%d 0 obj\n%s\nendobj\n" % (number, content)
    xref = len(document)
    document += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    document += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    return document + b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)


def spy_lines(app, kind):
    """What the GTK spy reported of one kind, in order."""
    prefix = f"spy: {kind} "
    return [line[len(prefix):] for line in app.stderr().splitlines() if line.startswith(prefix)]


def wait_spy(app, kind, count, timeout=15):
    """The spy's reports of one kind once there are `count` of them."""
    deadline = time.monotonic() + timeout
    while len(lines := spy_lines(app, kind)) < count:
        if time.monotonic() > deadline:
            raise AssertionError(f"{len(lines)} of {count} spy reports {kind!r} within {timeout} s: {lines}")
        time.sleep(0.1)
    return lines


def home_listing(home):
    """Every path under the home, except the engine's own data and cache folders and the test's stderr file."""
    skipped = {home / ".local/share" / APP_ID, home / ".cache" / APP_ID, home / ".cache/gstreamer-1.0",
               home / ".cache/mesa_shader_cache", home / "stderr.txt"}
    found = set()
    for root, folders, files in os.walk(home):
        root = Path(root)
        folders[:] = [name for name in folders if root / name not in skipped]
        found.update(str((root / name).relative_to(home)) for name in files + folders if root / name not in skipped)
    return found


class WebView(harness.PortalTest):
    def setUp(self):
        super().setUp()
        self.portal.routes["/app/report.js"] = (200, [("Content-Type", "text/javascript")], (harness.PORTAL / "report.js").read_bytes())

    def serve(self, scenario, path="/app/"):
        self.portal.page(path, page(scenario))

    def no_report(self, app, name, seconds):
        """No report of that name for a while, from a program that is still running: a
        program that crashed or ended sends nothing either."""
        with self.assertRaises(AssertionError, msg=f"unexpected report {name!r}"):
            self.portal.wait_report(name, timeout=seconds)
        self.assertIsNone(app.process.poll(), "the program ended")

    def menu_bar_height(self, app):
        return app.client_size()[1] - CONTENT_HEIGHT

    def pointer_to(self, app, x, y):
        """Moves the pointer to a point of the page (view coordinates)."""
        app.activate()
        harness.run("xdotool", "mousemove", "--window", app.window, str(x), str(y + self.menu_bar_height(app)))
        time.sleep(0.3)

    def mouse_events(self, count):
        """The page's next mouse events in the order it saw them (its beacons may arrive in any order)."""
        return sorted((self.portal.wait_report("mouse") for _ in range(count)), key=lambda event: event["sequence"])

    def requested(self, path):
        return [request for request in self.portal.requests if request[1].split("?")[0] == path]

    # Website data

    def test_the_login_cookie_survives_a_restart_and_a_kill_one_second_after_it_was_set(self):
        self.serve({"login": True})
        self.portal.routes["/app/login"] = (200, [("Set-Cookie", "session=kept; Max-Age=86400; Path=/; HttpOnly")], b"")
        for ending in ("close", "kill"):
            with self.subTest(ending=ending):
                home = tempfile.mkdtemp(prefix="norvak-e2e-")
                self.addCleanup(shutil.rmtree, home, True)
                first = self.start(home=home)
                self.assertEqual(self.portal.wait_report("logged-in"), 200)
                if ending == "close":
                    first.close_button()
                    self.assertEqual(first.wait_exit(), 0)
                else:
                    time.sleep(1)
                    first.process.send_signal(signal.SIGKILL)
                    first.wait_exit()
                    time.sleep(2)  # the engine's own processes end by themselves
                cookie = self.cookie_after_restart(home)
                self.assertIn("session=kept", cookie)

    # New windows

    @harness.x11_only(harness.NO_POSITIONS)
    def test_new_window_links_and_window_open_open_nothing(self):
        self.serve({})
        self.portal.page("/app/popup", "<p>popup</p>")
        self.portal.page("/app/popup-from-script", "<p>popup</p>")
        app = self.start(env=SPY)
        shown = self.portal.wait_report("shown")
        self.pointer_to(app, 240, 100)
        harness.run("xdotool", "click", "1")
        self.pointer_to(app, 240, 300)
        harness.run("xdotool", "click", "1")
        self.assertEqual(self.portal.wait_report("window-open"), {"isNull": True})
        # The engine asked for both new windows and the program gave no view.
        self.assertEqual(wait_spy(app, "create-refused", 2), [f"{harness.ORIGIN}/app/"] * 2)
        self.assertEqual(len(app.windows()), 1)
        self.assertEqual(self.requested("/app/popup"), [])
        self.assertEqual(self.requested("/app/popup-from-script"), [])
        self.no_report(app, "shown", 0.5)
        self.assertEqual(shown["url"], f"{harness.ORIGIN}/app/")

    # Downloads and links for other programs

    def install_fake_handlers(self, home):
        """Desktop handlers for mail, telephone and the unknown scheme that leave a mark when launched."""
        applications = home / ".local/share/applications"
        applications.mkdir(parents=True)
        (home / ".config").mkdir(parents=True, exist_ok=True)
        (applications / "norvak-test-handler.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Test handler\n"
            f"Exec=/bin/sh -c 'echo %u >> {home}/launched'\n"
            "MimeType=x-scheme-handler/mailto;x-scheme-handler/tel;x-scheme-handler/norvak-unknown;\n")
        (home / ".config/mimeapps.list").write_text(
            "[Default Applications]\n" + "".join(
                f"x-scheme-handler/{scheme}=norvak-test-handler.desktop\n" for scheme in ("mailto", "tel", "norvak-unknown")))

    def test_downloads_and_unshowable_responses_save_nothing_and_leave_the_page(self):
        steps = ["/app/unshowable.bin", "/app/attachment.xls", "/app/archive.zip", "download:/app/marked.txt",
                 "mailto:hr@norvak.example", "tel:+31201234567", "norvak-unknown:open"]
        self.serve({"steps": steps})
        body = b"PK\x03\x04 not a page " * 64
        self.portal.routes["/app/unshowable.bin"] = (200, [("Content-Type", "application/x-norvak-unknown")], body)
        self.portal.routes["/app/attachment.xls"] = (
            200, [("Content-Type", "application/vnd.ms-excel"), ("Content-Disposition", 'attachment; filename="loon.xls"')], body)
        self.portal.routes["/app/archive.zip"] = (200, [("Content-Type", "application/zip")], body)
        self.portal.routes["/app/marked.txt"] = (200, [("Content-Type", "text/plain")], b"payslip")
        home = Path(tempfile.mkdtemp(prefix="norvak-e2e-"))
        self.addCleanup(shutil.rmtree, home, True)
        self.install_fake_handlers(home)
        app = self.start(home=home, env=SPY)
        first = self.portal.wait_report("shown")
        before = home_listing(home)
        for step in steps:
            reached = self.portal.wait_report("step")
            self.assertEqual(reached["step"], step)
            self.assertEqual(reached["token"], first["token"], f"the page was replaced at {step}")
            self.assertEqual(reached["url"], f"{harness.ORIGIN}/app/")
        # The shell cancels the marked download as the engine starts it, which
        # can be before its request is sent: the portal need not see that one.
        for path in ("/app/unshowable.bin", "/app/attachment.xls", "/app/archive.zip"):
            self.assertTrue(self.requested(path), f"{path} was never asked for")
        # The one download the engine starts has ended, so a file it saved would be there.
        self.assertEqual(wait_spy(app, "download-finished", 1), [f"{harness.ORIGIN}/app/marked.txt"])
        self.assertEqual(home_listing(home) - before, set())
        # A handler would be started as the navigation is decided; the page
        # reports each step 1.5 s after it, time for the handler to write.
        self.assertFalse((home / "launched").exists())
        self.assertEqual(len(app.windows()), 1)

    def test_a_pdf_served_as_an_attachment_is_shown_and_saves_nothing(self):
        self.serve({"steps": ["/app/loonstrook.pdf"]})
        self.portal.routes["/app/loonstrook.pdf"] = (
            200, [("Content-Type", "application/pdf"), ("Content-Disposition", 'attachment; filename="loonstrook.pdf"')],
            red_page_pdf())
        home = Path(tempfile.mkdtemp(prefix="norvak-e2e-"))
        self.addCleanup(shutil.rmtree, home, True)
        app = self.start(home=home, env=SPY)
        self.portal.wait_report("shown")
        before = home_listing(home)
        loaded = wait_spy(app, "loaded", 2)
        self.assertEqual(loaded[1], f"{harness.ORIGIN}/app/loonstrook.pdf application/pdf")
        self.no_report(app, "step", 2)  # the page that opened it is gone
        self.assertEqual(home_listing(home) - before, set())
        self.assertEqual([path for path in home_listing(home) if "loonstrook" in path], [])

    def test_a_failed_load_of_the_portal_shows_the_engines_error_page(self):
        unreachable = f"http://127.0.0.1:{harness.PORT + 1}/app/"
        self.serve({"steps": [unreachable]})
        app = self.start(env=SPY)
        self.portal.wait_report("shown")
        # The engine's error page ends a load of the address it could not reach.
        harness.wait_until(lambda: any(line.startswith(unreachable + " ") for line in spy_lines(app, "loaded")),
                           timeout=15, what="the error page's load")
        self.no_report(app, "step", 2)

    # Drags

    def drag_in_page(self, app, start, end):
        """A pointer drag with the primary button inside the page, from one point of it to another."""
        self.pointer_to(app, *start)
        harness.run("xdotool", "mousedown", "1")
        top = self.menu_bar_height(app)
        for step in range(1, 21):
            x = start[0] + (end[0] - start[0]) * step // 20
            y = start[1] + (end[1] - start[1]) * step // 20
            harness.run("xdotool", "mousemove", "--window", app.window, str(x), str(y + top))
            time.sleep(0.05)
        time.sleep(0.3)
        harness.run("xdotool", "mouseup", "1")

    def page_drags_until_drop(self):
        events = []
        while not events or events[-1]["type"] != "drop":
            events.append(self.portal.wait_report("page-drag", timeout=10))
        return events

    @harness.x11_only(f"{harness.NO_POSITIONS}; {harness.X_DRAG_SOURCE}")
    def test_a_drag_within_the_page_reaches_it_with_its_data_and_a_file_from_outside_does_not(self):
        self.serve({})
        app = self.start()
        self.portal.wait_report("shown")
        folder = Path(tempfile.mkdtemp(prefix="norvak-drag-"))
        self.addCleanup(shutil.rmtree, folder, True)
        files = [folder / "loon strook.pdf", folder / "\u00e9t\u00e9.txt"]
        for file in files:
            file.write_text("x")
        # A real XDND drag from another program onto the page.
        output = harness.drag_files(app.window, files, 240, self.menu_bar_height(app) + 600)
        self.assertIn("data-requested", output, "the view never asked for the dragged files")
        self.assertNotIn("failed", output, "the view did not accept the drop")
        self.no_report(app, "page-drag", 0.5)

        # The page's own card, dragged onto the zone below it.
        self.drag_in_page(app, (360, 450), (240, 700))
        events = self.page_drags_until_drop()
        kinds = [event["type"] for event in events]
        self.assertEqual(kinds[0], "dragenter", kinds)
        self.assertIn("dragover", kinds)
        self.assertTrue(all("text/plain" in event["types"] for event in events), events)
        self.assertEqual((events[-1]["target"], events[-1]["data"]), ("bottom", "card-7"))
        self.assertIsNone(app.process.poll())

    # The context menu

    def context_menu_page(self):
        self.portal.page_file("/app/", "context_menu.html")
        picture = (harness.ROOT / "icons/32x32.png").read_bytes()
        self.portal.routes["/app/photo.png"] = (200, [("Content-Type", "image/png")], picture)
        # The engine offers the video's entries once its source answers, even with what it cannot play.
        self.portal.routes["/app/clip.webm"] = (200, [("Content-Type", "video/webm")], picture)
        app = self.start(env=SPY)
        self.portal.wait_report("shown")
        return app

    def open_context_menu(self, app, point, count):
        """Right-clicks a point of the page; the entries of the count-th menu."""
        self.pointer_to(app, *point)
        harness.run("xdotool", "click", "3")
        return wait_spy(app, "menu", count)[-1].split("|")

    def choose_entry(self, app, point, count, label):
        """Opens the count-th context menu at a point of the page and chooses an entry with the keyboard."""
        entries = self.open_context_menu(app, point, count)
        greyed = set(wait_spy(app, "greyed", count)[-1].split("|"))
        usable = [entry for entry in entries if entry not in greyed]
        self.assertIn(label, usable, entries)
        harness.run("xdotool", "key", *["Down"] * (usable.index(label) + 1), "Return")

    @harness.x11_only(harness.NO_POSITIONS)
    def test_the_context_menu_offers_only_entries_that_work_here(self):
        app = self.context_menu_page()
        cases = [  # what is right-clicked, a point of it, entries that stay, entries left out
            ("link", (40, 40), {"Open Link", "Copy Link Location"}, set()),
            ("image", (40, 140), {"Copy Image", "Copy Image Address"}, set()),
            ("video", (40, 240), {"Play", "Copy Video Link Location"}, set()),
            ("frame", (40, 340), {"Back", "Reload"}, set()),
            ("new-window link", (40, 440), {"Open Link", "Copy Link Location"}, set()),
            # The engine shows neither, and no other program is handed them.
            ("mail link", (40, 540), {"Copy Link Location"}, {"Open Link"}),
            ("script link", (40, 640), {"Copy Link Location"}, {"Open Link"}),
            ("editable text", (40, 740), {"Paste", "Select All"}, set()),
        ]
        for number, (what, point, kept, left_out) in enumerate(cases, 1):
            with self.subTest(what):
                entries = self.open_context_menu(app, point, number)
                harness.run("xdotool", "key", "Escape")
                self.assertLessEqual(kept, set(entries), entries)
                self.assertEqual(left_out & set(entries), set(), entries)
                dead = [entry for entry in entries if any(word in entry for word in ("New Window", "Download", "Save"))]
                self.assertEqual(dead, [])

    @harness.x11_only(harness.NO_POSITIONS)
    def test_open_link_loads_a_new_window_link_in_the_window_and_copy_and_paste_entries_work(self):
        self.portal.page("/app/uploads/rooster.html", "<script src='/app/report.js'></script><script>report('opened', location.href)</script>")
        app = self.context_menu_page()
        # Copy Link Location, then Paste into the field: the link reaches the field through the clipboard.
        self.choose_entry(app, (40, 440), 1, "Copy Link Location")
        self.choose_entry(app, (40, 740), 2, "Paste")
        self.assertEqual(self.portal.wait_report("field"), f"{harness.ORIGIN}/app/uploads/rooster.html")
        self.choose_entry(app, (40, 440), 3, "Open Link")
        self.assertEqual(self.portal.wait_report("opened"), f"{harness.ORIGIN}/app/uploads/rooster.html")
        self.assertEqual(len(app.windows()), 1)

    @harness.x11_only(harness.NO_POSITIONS)
    def test_reload_on_a_shown_pdf_loads_the_document_again(self):
        self.portal.page("/app/", "<script>location.href = '/app/loonstrook.pdf'</script>")
        self.portal.routes["/app/loonstrook.pdf"] = (200, [("Content-Type", "application/pdf")], red_page_pdf())
        app = self.start(env=SPY)
        wait_spy(app, "loaded", 2)
        self.choose_entry(app, (240, 450), 1, "Reload")
        self.assertEqual(wait_spy(app, "loaded", 3)[2], f"{harness.ORIGIN}/app/loonstrook.pdf application/pdf")
        self.assertEqual(len(self.requested("/app/loonstrook.pdf")), 2)

    # Side buttons

    @harness.x11_only(harness.NO_POSITIONS)
    def test_the_back_side_button_gives_the_page_button_3_and_goes_back(self):
        self.serve({"redirectOnce": "/app/second"})
        self.serve({}, path="/app/second")
        app = self.start()
        self.assertTrue(self.portal.wait_report("shown")["url"].endswith("/app/"))
        second = self.portal.wait_report("shown")
        self.assertTrue(second["url"].endswith("/app/second"))
        self.pointer_to(app, 240, 600)
        harness.run("xdotool", "click", "8")
        down, up = self.mouse_events(2)
        back = self.portal.wait_report("shown")
        self.assertTrue(back["url"].endswith("/app/"), back)

        self.assertEqual((down["type"], up["type"]), ("mousedown", "mouseup"))
        for event in (down, up):
            self.assertEqual(event["button"], 3)
            self.assertEqual(event["detail"], 1)
            self.assertEqual(event["path"], "/app/second")
            self.assertEqual(event["target"], "bottom")
            self.assertTrue(event["isMouseEvent"])
            for axis in ("x", "y"):
                values = {event[name] for name in (axis, f"client{axis.upper()}", f"layer{axis.upper()}", f"page{axis.upper()}")}
                self.assertEqual(len(values), 1, event)
            self.assertEqual(event["clientX"], 240)
            self.assertEqual(event["clientY"], 600)
            self.assertEqual(event["screenX"], event["windowScreenX"] + 240)
            self.assertEqual(event["screenY"], event["windowScreenY"] + 600)
            self.assertEqual((event["bubbles"], event["cancelBubble"], event["cancelable"], event["composed"]),
                             (True, False, True, True))
            self.assertFalse(any(event[key] for key in ("ctrlKey", "metaKey", "shiftKey", "altKey")))
        self.assertEqual(down["buttons"], 8)
        self.assertEqual(up["buttons"], 0)
        self.no_report(app, "mouse", 0.5)  # no engine click or auxclick with button 0

        # The forward button goes the other way.
        self.pointer_to(app, 100, 500)
        harness.run("xdotool", "keydown", "shift", "click", "9", "keyup", "shift")
        forward_down, forward_up = self.mouse_events(2)
        self.assertEqual((forward_down["type"], forward_up["type"]), ("mousedown", "mouseup"))
        self.assertEqual((forward_down["button"], forward_down["buttons"], forward_down["shiftKey"]), (4, 16, True))
        self.assertTrue(self.portal.wait_report("shown")["url"].endswith("/app/second"))

    @harness.x11_only(harness.NO_POSITIONS)
    def test_a_page_that_cancels_the_side_button_mouseup_stays_and_a_double_press_counts_two(self):
        self.serve({"redirectOnce": "/app/second"})
        self.serve({"cancelMouseup": True}, path="/app/second")
        app = self.start()
        self.portal.wait_report("shown")
        second = self.portal.wait_report("shown")
        self.pointer_to(app, 240, 600)
        harness.run("xdotool", "click", "--repeat", "2", "--delay", "80", "8")
        events = self.mouse_events(4)
        self.assertEqual([(event["type"], event["button"], event["detail"]) for event in events],
                         [("mousedown", 3, 1), ("mouseup", 3, 1), ("mousedown", 3, 2), ("mouseup", 3, 2)])
        self.assertEqual(self.portal.wait_report("still-here"), second["token"])
        self.no_report(app, "mouse", 0.5)  # GDK's own double-click event reaches nobody
        self.no_report(app, "shown", 0.5)

    # Title, media, printing, pickers

    def test_the_page_title_leaves_the_window_title(self):
        self.serve({"title": "x"})
        app = self.start(env=SPY)
        self.assertEqual(self.portal.wait_report("title-set"), "x")
        # The spy hears of the new page title after the program's own handlers
        # of that change: a window title taken from it would be set by then.
        # The page's own <title> may come first, and the page's report can
        # reach the portal before its new title reaches the program.
        harness.wait_until(lambda: "x" in spy_lines(app, "page-title"), timeout=15, what="the spy's page title x")
        self.assertEqual(spy_lines(app, "window-title"), [])
        self.assertEqual(app.title(), harness.TITLE)

    def test_the_microphone_and_a_camera_if_any_are_granted_to_the_portal_and_refused_elsewhere(self):
        # The portal's page, then each other origin's in turn.
        pages = [("/app/", harness.ORIGIN)] + [(f"/app/other{number}", origin)
                                              for number, origin in enumerate(harness.FOREIGN_ORIGINS)]
        for (path, _), (next_path, next_origin) in zip(pages, pages[1:] + [(None, None)]):
            self.serve({"media": True, **({"next": next_origin + next_path} if next_path else {})}, path=path)
        microphone = harness.Microphone()
        self.addCleanup(microphone.close)
        self.start(env=microphone.env())
        portal, *others = [self.portal.wait_report("media") for _ in pages]
        self.assertEqual([answer["origin"] for answer in [portal, *others]], [origin for _, origin in pages])
        self.assertEqual(portal["answers"]["audio"], "granted:1", portal)
        for other in others:
            self.assertEqual(other["answers"]["audio"], "NotAllowedError", other)
        if portal["answers"]["video"] in ("NotFoundError", "OverconstrainedError"):
            # The engine answers these before it asks the shell, so the camera's
            # decision cannot be seen on a machine without one.
            return
        self.assertEqual(portal["answers"]["video"], "granted:1", portal)
        for other in others:
            self.assertEqual(other["answers"]["video"], "NotAllowedError", other)

    def test_pages_open_no_print_dialog(self):
        self.serve({"print": True})
        app = self.start(env=SPY)
        self.assertEqual(self.portal.wait_report("printed"), "frame")
        # A print dialog of the engine's would be mapped before the loop turns
        # after the request.
        self.assertEqual(wait_spy(app, "print-done", 1), [f"{harness.ORIGIN}/app/"])
        self.assertEqual(spy_lines(app, "window-mapped"), ["GtkApplicationWindow"])
        self.assertEqual(len(app.windows()), 1)

    @harness.x11_only(harness.NO_POSITIONS)
    def test_the_file_picker_is_the_system_chooser_and_cancel_gives_nothing(self):
        self.serve({})
        app = self.start()
        self.portal.wait_report("shown")
        self.pointer_to(app, 60, 450)
        harness.run("xdotool", "click", "1")
        deadline = time.monotonic() + 10
        while len(app.windows()) < 2 and time.monotonic() < deadline:
            time.sleep(0.2)
        windows = app.windows()
        self.assertEqual(len(windows), 2, "no file chooser opened")
        chooser = next(window for window in windows if window != app.window)
        harness.run("xdotool", "windowactivate", "--sync", chooser, check=False)
        harness.run("xdotool", "key", "Escape")
        deadline = time.monotonic() + 10
        while len(app.windows()) > 1 and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertEqual(len(app.windows()), 1)
        answer = self.portal.wait_report("picker", timeout=5)
        self.assertEqual(answer, {"event": "cancel", "files": 0})

    # The web process

    def test_killing_the_web_process_leaves_the_shell_running_and_closable(self):
        self.serve({})
        app = self.start()
        self.portal.wait_report("shown")
        web_processes = [pid for pid in harness.descendants(app.process.pid) if harness.process_name(pid).startswith("WebKitWebProces")]
        self.assertTrue(web_processes, "no web process found")
        for pid in web_processes:
            os.kill(pid, signal.SIGKILL)
        time.sleep(2)
        self.assertIsNone(app.process.poll(), app.stderr())
        self.assertEqual(len(app.windows()), 1)
        app.close_button()
        self.assertEqual(app.wait_exit(), 0)

    def drawing_set_up(self, env=None):
        """What each process has set up to draw with once the page has loaded: the
        web process's compositing and software GL threads, and the GL drivers the
        program's own process has mapped."""
        self.forget_reports()
        app = self.start(env=env)
        self.portal.wait_report("shown")
        time.sleep(1)
        web = [pid for pid in harness.descendants(app.process.pid) if harness.process_name(pid).startswith("WebKitWebProces")]
        self.assertEqual(len(web), 1)
        names = [(task / "comm").read_text().strip() for task in Path(f"/proc/{web[0]}/task").iterdir()]
        # Compositing runs in a thread of its own, and software GL in threads named after its rasteriser.
        threads = [name for name in names if "Compositor" in name or name.startswith("llvmpipe")]
        # Mesa's drivers, and the LLVM its software rasteriser compiles with.
        maps = Path(f"/proc/{app.process.pid}/maps").read_text().split()
        drivers = sorted({Path(path).name for path in maps if path.endswith("_dri.so") or "/libLLVM" in path})
        app.stop()
        return threads, drivers

    def test_without_a_gpu_pages_are_painted_on_the_cpu_unless_the_user_asks_the_engine_otherwise(self):
        if list(Path("/dev/dri").glob("renderD*")):
            self.skipTest("this machine has a render node, so the engine's default stays")
        self.serve({})
        self.assertEqual(self.drawing_set_up(), ([], []))
        threads, drivers = self.drawing_set_up({"WEBKIT_FORCE_COMPOSITING_MODE": "1"})
        self.assertTrue(threads)
        self.assertTrue(drivers)


if __name__ == "__main__":
    harness.main()
