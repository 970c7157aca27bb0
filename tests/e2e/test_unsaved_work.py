"""Closing and quitting with unsaved work on the real program: the page's
beforeunload speaks through the shell's own leave-page question, and a page
that cannot answer does not keep the window open."""

import os
import signal
import time

import harness

# The shell's own dialog that asks whether the page may be left.
QUESTION_TITLE = "Message from a web page"
# Ways of staying: the dialog's Escape, and its close button.
STAY = {
    "Escape": lambda app, question: harness.run("xdotool", "key", "Escape"),
    "close button": lambda app, question: app.desktop.close(app.process.pid, question),
}
# The two ways of leaving that ask the page first.
TRIGGERS = {
    "close button": lambda app: app.close_button(),
    "Ctrl+Q": lambda app: app.key("ctrl+q"),
}


class UnsavedWork(harness.PortalTest):
    def setUp(self):
        super().setUp()
        self.portal.routes["/app/report.js"] = (200, [("Content-Type", "text/javascript")], (harness.PORTAL / "report.js").read_bytes())
        self.portal.page_file("/app/", "unsaved.html")

    def wait_value(self, expected, timeout=10):
        deadline = time.monotonic() + timeout
        value = None
        while value != expected and time.monotonic() < deadline:
            value = self.portal.wait_report("value", timeout=max(0.1, deadline - time.monotonic()))
        self.assertEqual(value, expected)

    def start_with_unsaved(self, text):
        self.forget_reports()
        app = self.start()
        self.portal.wait_report("loaded")
        app.activate()
        harness.run("xdotool", "type", "--delay", "40", text)
        self.wait_value(text)
        return app

    def question(self, app):
        """The leave question, once it has the focus."""
        question = app.find_window(QUESTION_TITLE, timeout=10)
        harness.wait_until(lambda: harness.x_active_window() == question, what="the question active")
        return question

    def test_the_leave_page_dialog_keeps_the_work_on_stay_and_ends_with_status_zero_on_leave(self):
        for name, trigger in TRIGGERS.items():
            for stay_name, stay in STAY.items():
                with self.subTest(name, stay=stay_name):
                    app = self.start_with_unsaved("abc")
                    trigger(app)
                    self.assertEqual(self.portal.wait_report("asked"), "abc")
                    stay(app, self.question(app))
                    harness.wait_until(lambda: app.desktop.find_window(app.process.pid, QUESTION_TITLE) is None,
                                       what="the question gone")
                    app.activate()
                    harness.run("xdotool", "type", "d")
                    self.wait_value("abcd")
                    self.assertIsNone(app.process.poll(), "staying keeps the window open")
                    trigger(app)
                    self.assertEqual(self.portal.wait_report("asked"), "abcd")
                    self.question(app)
                    harness.run("xdotool", "key", "Return")  # Leave
                    self.assertEqual(app.wait_exit(), 0)
                    app.cleanup()

    def test_a_page_whose_web_process_was_killed_does_not_keep_the_window_open(self):
        for name, trigger in TRIGGERS.items():
            with self.subTest(name):
                app = self.start_with_unsaved("abc")
                web_processes = [pid for pid in harness.descendants(app.process.pid)
                                 if harness.process_name(pid).startswith("WebKitWebProces")]
                self.assertTrue(web_processes, "no web process found")
                for pid in web_processes:
                    os.kill(pid, signal.SIGKILL)
                time.sleep(1)
                trigger(app)
                self.assertEqual(app.wait_exit(), 0)
                app.cleanup()

    def test_sigterm_ends_the_program_without_asking_the_page(self):
        app = self.start_with_unsaved("abc")
        app.process.terminate()
        # Asked, the page would hold the program in its dialog.
        self.assertEqual(app.wait_exit(), 0)

    def test_a_hung_page_does_not_keep_the_window_open(self):
        app = self.start_with_unsaved("hang")
        app.close_button()
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
