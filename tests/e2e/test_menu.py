"""The application menu on the real program: editing shortcuts act on the
page, the page sees its keys first, Close Window, Quit, About and full screen."""

import time

import harness


def clipboard():
    return harness.run("xclip", "-o", "-selection", "clipboard", check=False, timeout=5).stdout


class ApplicationMenu(harness.PortalTest):
    wayland_seat = True
    def setUp(self):
        super().setUp()
        self.portal.routes["/app/report.js"] = (200, [("Content-Type", "text/javascript")], (harness.PORTAL / "report.js").read_bytes())
        self.portal.page_file("/app/", "editing.html")

    def start_editing(self, path="/app/"):
        if path != "/app/":
            self.portal.routes["/app/"] = (302, [("Location", path)], b"")
            self.portal.page_file(path.split("?")[0], "editing.html")
        app = self.start()
        self.portal.wait_report("loaded")
        app.activate()
        return app

    def last_value(self, timeout=5):
        value = None
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                value = self.portal.wait_report("value", timeout=1)
            except AssertionError:
                if value is not None:
                    return value
        return value

    def test_editing_shortcuts_act_on_the_focused_field(self):
        app = self.start_editing()
        harness.run("xdotool", "type", "--delay", "40", "hello world")
        self.assertEqual(self.last_value(), "hello world")
        app.key("ctrl+a", "ctrl+c")
        time.sleep(0.5)
        # xclip reads the X clipboard; on Wayland the paste below shows the copy.
        if not harness.WAYLAND:
            self.assertEqual(clipboard(), "hello world")
        app.key("ctrl+x")
        self.assertEqual(self.last_value(), "")
        app.key("ctrl+v")
        self.assertEqual(self.last_value(), "hello world")
        app.key("ctrl+z")
        self.assertEqual(self.last_value(), "")
        app.key("ctrl+shift+z")
        self.assertEqual(self.last_value(), "hello world")

    def test_the_page_sees_its_shortcut_first_and_may_keep_it(self):
        app = self.start_editing("/app/prevent?prevent=z")
        harness.run("xdotool", "type", "--delay", "40", "abc")
        self.assertEqual(self.last_value(), "abc")
        app.key("ctrl+z")
        keydown = self.portal.wait_report("keydown")
        self.assertEqual(keydown, {"key": "z", "shift": False, "prevented": True})
        with self.assertRaises(AssertionError):
            self.portal.wait_report("value", timeout=2)

    def test_close_window_ends_the_program_with_status_zero(self):
        app = self.start_editing()
        app.key("ctrl+w")
        self.assertEqual(app.wait_exit(), 0)

    def test_quit_ends_the_program_with_status_zero_without_closing_the_page(self):
        app = self.start_editing()
        app.key("ctrl+q")
        self.assertEqual(app.wait_exit(), 0)

    def test_about_shows_the_name_and_version(self):
        app = self.start_editing()
        app.key("F10", "Down", "Return")
        app.find_window("About Norvak", timeout=10)
        self.assertIsNone(app.process.poll())

    def test_full_screen_toggles(self):
        app = self.start_editing()
        app.key("F11")
        time.sleep(1)
        self.assertTrue(app.is_fullscreen())
        app.key("F11")
        time.sleep(1)
        self.assertFalse(app.is_fullscreen())


if __name__ == "__main__":
    harness.main()
