"""The application menu on the real program: editing shortcuts act on the
page, the page sees its keys first, mnemonics, Close Window, Quit, About and
full screen."""

import time

import harness


def clipboard():
    return harness.run("xclip", "-o", "-selection", "clipboard", check=False, timeout=5).stdout


# A portal that keeps every key it is given, as games and terminals do.
KEEPING_PAGE = """<!doctype html>
<meta charset="utf-8">
<script src="/app/report.js"></script>
<input id="field" autofocus>
<script>
  addEventListener("keydown", (event) => { event.preventDefault(); report("keydown", event.key); });
  addEventListener("load", () => { document.getElementById("field").focus(); report("loaded", null); });
</script>
"""


def window_state(window):
    return harness.run("xprop", "-id", window, "_NET_WM_STATE").stdout


def open_menus(app):
    """The menus of the menu bar whose items are on screen, read over the accessibility bus."""
    window = next(found for found in harness.accessibility("tree", app.process.pid) if found["name"] == harness.TITLE)
    menu_bar = harness.find_node(window, "menu bar")
    return [menu["name"] for menu in menu_bar["children"]
            if any("showing" in item["states"] for item in menu["children"] if item["role"] == "menu item")]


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
        # xclip reads the X clipboard; on Wayland the paste below shows the copy.
        if not harness.WAYLAND:
            harness.wait_until(lambda: clipboard() == "hello world", what="the copy on the clipboard")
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

    def test_quit_ends_the_program_with_status_zero(self):
        app = self.start_editing()
        app.key("ctrl+q")
        self.assertEqual(app.wait_exit(), 0)

    def test_alt_e_opens_edit_and_a_then_selects_all_in_the_field(self):
        app = self.start_editing()
        harness.run("xdotool", "type", "--delay", "40", "hello world")
        self.assertEqual(self.last_value(), "hello world")
        app.key("alt+e")
        harness.wait_until(lambda: open_menus(app) == ["Edit"], what="the Edit menu")
        harness.run("xdotool", "key", "a")
        harness.wait_until(lambda: open_menus(app) == [], what="the menu closing")
        harness.run("xdotool", "type", "z")
        self.assertEqual(self.last_value(), "z", "the typed letter replaced the whole selection")

    @harness.x11_only("whether a window is minimised is an X property here")
    def test_ctrl_h_left_to_the_page_does_not_hide_the_window(self):
        app = self.start_editing()
        app.key("ctrl+h")
        self.assertEqual(self.portal.wait_report("keydown"), {"key": "h", "shift": False, "prevented": False})
        # Time for the window manager to minimise the window, were it asked to.
        time.sleep(1)
        self.assertNotIn("_NET_WM_STATE_HIDDEN", window_state(app.window))
        self.assertIn("IsViewable", harness.run("xwininfo", "-id", app.window).stdout)

    def open_about(self, app):
        app.key("F10", "Down", "Return")
        return app.find_window("About Norvak", timeout=10)

    def test_about_shows_the_name_and_version(self):
        app = self.start_editing()
        self.open_about(app)
        panel = next(node for node in harness.accessibility("tree", app.process.pid) if node["name"] == "About Norvak")
        texts = set()
        pending = [panel]
        while pending:
            node = pending.pop()
            texts.add(node["name"])
            pending += node.get("children", [])
        self.assertIn("Norvak", texts)
        self.assertIn("1.8.0", texts)

    def test_the_menu_key_opens_the_menu_bar_over_a_page_that_keeps_every_key(self):
        # F10 is how keyboard and screen-reader users reach the menu bar.
        self.portal.page("/app/", KEEPING_PAGE)
        app = self.start()
        self.portal.wait_report("loaded")
        app.activate()
        # Held as a person holds a key: on Wayland a menu opened by a key
        # takes its grab with the serial of the key's last event.
        harness.run("xdotool", "keydown", "F10", "sleep", "0.15", "keyup", "F10")
        deadline = time.monotonic() + 3
        while not open_menus(app) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(open_menus(app), ["Norvak"])
        app.key("Escape", "x")
        self.assertEqual(self.portal.wait_report("keydown"), "x", "the page was given the menu key")

    def test_ctrl_q_in_the_open_about_panel_ends_the_program_with_status_zero(self):
        app = self.start_editing()
        about = self.open_about(app)
        # The key goes to the panel itself, which the window manager may not
        # have focused; on Wayland no client can focus it, so it is given time.
        if harness.WAYLAND:
            time.sleep(0.5)
        else:
            app.desktop.activate(about)
        harness.run("xdotool", "key", "ctrl+q")
        self.assertEqual(app.wait_exit(), 0)

    @harness.x11_only("no client can give another window the focus, so the keys would reach the panel")
    def test_the_open_about_panel_leaves_the_page_its_input_and_close_window(self):
        app = self.start_editing()
        about = self.open_about(app)
        self.assertNotIn("_NET_WM_STATE_MODAL", window_state(about))
        app.key("x", "y")
        self.assertEqual(self.last_value(), "xy")
        app.key("ctrl+w")
        self.assertEqual(app.wait_exit(), 0)

    def test_full_screen_hides_the_menu_bar_and_it_comes_back_after(self):
        self.portal.page_file("/app/", "window.html")
        app = self.start()
        self.portal.wait_report("loaded")
        app.key("F11")
        resized = self.portal.wait_report("resized")
        self.assertTrue(app.is_fullscreen())
        if not harness.WAYLAND:
            screen = harness.run("xdotool", "getdisplaygeometry").stdout.split()
            self.assertEqual([str(resized["width"]), str(resized["height"])], screen, "the page fills the whole screen")
        app.key("F11")
        resized = self.portal.wait_report("resized")
        self.assertFalse(app.is_fullscreen())
        self.assertEqual((resized["width"], resized["height"]), (480, 900))
        self.assertGreater(app.client_size()[1], 900, "the menu bar is back above the page")


if __name__ == "__main__":
    harness.main()
