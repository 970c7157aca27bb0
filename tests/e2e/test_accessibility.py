"""What a screen reader finds of the real program on the accessibility bus
(AT-SPI): the window, its menu bar and every item, and the portal's page."""

import time

import harness

PAGE = """<!doctype html>
<meta charset="utf-8">
<title>Mijn loonstroken</title>
<script src="/app/report.js"></script>
<h1>Loonstroken 2026</h1>
<button type="button" onclick="report('pressed', null)">Verlof aanvragen</button>
<script>addEventListener("load", () => report("loaded", null));</script>
"""

# Every menu of the menu bar with its items, separators left out.
MENUS = [
    ("Norvak", ["About Norvak", "Hide Norvak", "Quit Norvak"]),
    ("File", ["Close Window"]),
    ("Edit", ["Undo", "Redo", "Cut", "Copy", "Paste", "Select All"]),
    ("View", ["Toggle Full Screen"]),
    ("Window", ["Minimize", "Zoom", "Close Window"]),
]


def menus(menu_bar):
    return [(menu["name"], [item["name"] for item in menu["children"] if item["role"] == "menu item"])
            for menu in menu_bar["children"] if menu["role"] == "menu"]


class ScreenReader(harness.PortalTest):
    def setUp(self):
        super().setUp()
        self.portal.routes["/app/report.js"] = (200, [("Content-Type", "text/javascript")], (harness.PORTAL / "report.js").read_bytes())
        self.portal.page("/app/", PAGE)

    def window_with_page(self, app):
        """The window's tree once the web process has put the page in it."""
        deadline = time.monotonic() + 15
        while True:
            windows = harness.accessibility("tree", app.process.pid)
            window = next((found for found in windows if found["role"] == "frame" and found["name"] == harness.TITLE), None)
            if window and harness.find_node(window, "heading") or time.monotonic() > deadline:
                return window
            time.sleep(0.2)

    def test_the_window_its_menus_and_the_page_are_read_by_role_and_name(self):
        app = self.start()
        self.portal.wait_report("loaded")
        window = self.window_with_page(app)
        self.assertIsNotNone(window, "no window of the program on the accessibility bus")
        self.assertIn("showing", window["states"])

        menu_bar = harness.find_node(window, "menu bar")
        self.assertIsNotNone(menu_bar, "no menu bar in the window")
        self.assertEqual(menus(menu_bar), MENUS)

        document = harness.find_node(window, "document web")
        self.assertIsNotNone(document, "the page is not in the window")
        self.assertEqual(document["name"], "Mijn loonstroken")
        self.assertIsNotNone(harness.find_node(document, "heading", "Loonstroken 2026"), document)
        button = harness.find_node(document, "push button", "Verlof aanvragen")
        self.assertIsNotNone(button, document)
        self.assertIn("focusable", button["states"])

        # What a screen reader user does with a button: its action reaches the page.
        harness.accessibility("press", app.process.pid, harness.TITLE, "Verlof aanvragen")
        self.assertIsNone(self.portal.wait_report("pressed"))


if __name__ == "__main__":
    harness.main()
