"""The main window of the real program: title, content size, limits, closing, second launch."""

import re
import time
from pathlib import Path

import harness


class MainWindow(harness.PortalTest):
    def setUp(self):
        super().setUp()
        self.portal.routes["/app/report.js"] = (200, [("Content-Type", "text/javascript")], (harness.PORTAL / "report.js").read_bytes())
        self.portal.page_file("/app/", "window.html")

    def test_opens_one_titled_window_whose_content_is_480_by_900(self):
        app = self.start()
        loaded = self.portal.wait_report("loaded")
        self.assertEqual((loaded["width"], loaded["height"]), (480, 900))
        self.assertEqual(app.title(), harness.TITLE)
        self.assertEqual(len(app.windows()), 1)
        # Naming the main thread must not rename the process in process lists.
        self.assertEqual(Path(f"/proc/{app.process.pid}/comm").read_text().strip(), "norvak")
        width, height = app.client_size()
        self.assertEqual(width, 480)
        self.assertGreater(height, 900, "the menu bar sits above the 900-point content")

    @harness.x11_only(f"{harness.NO_WINDOW_CONTROL}; the Wayland case reads the limit the program gives the compositor")
    def test_content_never_shrinks_below_360_by_600(self):
        app = self.start()
        self.portal.wait_report("loaded")
        harness.run("xdotool", "windowsize", app.window, "200", "200")
        resized = self.portal.wait_report("resized")
        self.assertEqual((resized["width"], resized["height"]), (360, 600))
        harness.run("xdotool", "windowsize", app.window, "1000", "1000")
        resized = self.portal.wait_report("resized")
        self.assertEqual(resized["width"], 1000)

    def test_the_close_button_ends_the_program_with_status_zero(self):
        app = self.start()
        self.portal.wait_report("loaded")
        app.close_button()
        self.assertEqual(app.wait_exit(), 0)

    def test_sigterm_ends_the_program_with_status_zero(self):
        app = self.start()
        self.portal.wait_report("loaded")
        app.process.terminate()
        self.assertEqual(app.wait_exit(), 0)

    @harness.x11_only(harness.X_PROPERTIES)
    def test_the_window_names_the_application_for_the_desktop(self):
        app = self.start()
        properties = harness.run("xprop", "-id", app.window, "WM_CLASS", "_GTK_APPLICATION_ID").stdout
        # The instance name is what StartupWMClass of the desktop entry matches.
        self.assertRegex(properties, r'WM_CLASS\(STRING\) = "bv\.norvak\.werknemersapp", ')
        desktop = (harness.ROOT / "packaging/linux/desktop.in").read_text()
        self.assertIn("StartupWMClass=@NORVAK_BUNDLE_IDENTIFIER@", desktop)
        self.assertIn('_GTK_APPLICATION_ID(UTF8_STRING) = "bv.norvak.werknemersapp"', properties)

    @harness.wayland_only("it reads the Wayland requests of the program")
    def test_the_wayland_window_gives_the_compositor_its_app_id_title_size_and_lower_limit(self):
        app = self.start(env={"WAYLAND_DEBUG": "1"})
        self.portal.wait_report("loaded")
        requests = app.stderr()
        # The compositor matches the app id with the launcher entry of that
        # name, for the window's icon and its place in the dock.
        self.assertRegex(requests, rf'xdg_toplevel@\d+\.set_app_id\("{re.escape(harness.APP_ID)}"\)')
        self.assertRegex(requests, rf'xdg_toplevel@\d+\.set_title\("{re.escape(harness.TITLE)}"\)')
        # The window is the content with the menu bar and GTK's title bar
        # above it; the compositor keeps the content at 360 x 600 or more.
        frame = next(window for window in harness.accessibility("tree", app.process.pid) if window["name"] == harness.TITLE)
        title_bar = next(child for child in frame["children"] if child["role"] == "panel")["extents"][3]
        menu_bar = app.client_size()[1] - 900
        self.assertGreater(title_bar, 0)
        self.assertEqual(set(re.findall(r"xdg_surface@\d+\.set_window_geometry\(\d+, \d+, (\d+), (\d+)\)", requests)),
                         {(str(480), str(900 + menu_bar + title_bar))})
        self.assertEqual(set(re.findall(r"xdg_toplevel@\d+\.set_min_size\((\d+), (\d+)\)", requests)),
                         {(str(360), str(600 + menu_bar + title_bar))})

    def test_website_data_lives_in_the_application_folders(self):
        app = self.start()
        self.portal.wait_report("loaded")
        harness.wait_until((app.home / ".local/share/bv.norvak.werknemersapp").is_dir, what="the data folder")
        self.assertFalse((app.home / ".local/share/norvak").exists())

    def test_a_failing_entropy_source_ends_the_start_with_the_fatal_report(self):
        app = self.start(env={"LD_PRELOAD": harness.CONFIG["failing_entropy"]}, wait=False)
        status = app.wait_exit()
        self.assertEqual(status, -6, "ended by the abort signal")
        lines = app.stderr().splitlines()
        message = [line for line in lines if line.startswith("blad uruchomienia Norvak: ")]
        self.assertEqual(len(message), 1, lines)
        index = lines.index(message[0])
        self.assertEqual(lines[index - 2], "")
        self.assertRegex(lines[index - 1], r"^thread 'main' \(\d+\) failed at .*application\.cpp:\d+:\d+:$")
        self.assertIn("backtrace", lines[index + 1])

    def test_a_second_launch_leaves_one_window(self):
        first = self.start()
        self.portal.wait_report("loaded")
        second = self.start(home=first.home, wait=False)
        self.assertEqual(second.wait_exit(), 0)
        # Time for a window the first could open on the second's behalf.
        time.sleep(0.5)
        self.assertEqual(len(first.windows()), 1)
        self.assertIsNone(first.process.poll())


if __name__ == "__main__":
    harness.main()
