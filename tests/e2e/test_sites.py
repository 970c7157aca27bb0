"""Frames of the portal's origin, of its site and of another site in the
program as shipped: where the engine lets each take the window. Only real
host names have sites, so these run in the shipped mode alone."""

import unittest
from urllib.parse import urlsplit

import harness

# A frame that takes the window elsewhere as soon as it runs, without any
# action of the user's, and reports what the engine said.
FRAME = """<!doctype html>
<script src="/app/report.js"></script>
<script>
  try {
    top.location.href = "@@TARGET@@";
  } catch (error) {
    report("refused", `${error.name}: ${error.message}`);
  }
</script>
"""
REFUSED = "SecurityError: The operation is insecure."


@unittest.skipUnless(harness.SHIPPED, "only real host names have sites: run it through tests/e2e/shipped.py")
class Sites(harness.PortalTest):
    def setUp(self):
        super().setUp()
        self.portal.routes["/app/report.js"] = (200, [("Content-Type", "text/javascript")], (harness.PORTAL / "report.js").read_bytes())
        self.portal.page("/app/landed", '<script src="/app/report.js"></script><script>report("landed", location.href)</script>')

    def test_a_frame_may_take_the_window_only_to_the_portals_site_unless_it_is_of_the_portals_origin(self):
        # (the frame's origin, where it sends the window, allowed): the engine
        # judges the frame by its origin and the destination by its site.
        cases = [
            (harness.ORIGIN, harness.OTHER_ORIGIN, True),
            (harness.SAME_SITE_ORIGIN, harness.ORIGIN, True),
            (harness.SAME_SITE_ORIGIN, harness.OTHER_ORIGIN, False),
            (harness.OTHER_ORIGIN, harness.SAME_SITE_ORIGIN, True),
            (harness.OTHER_ORIGIN, harness.OTHER_ORIGIN, False),
        ]
        for frame, destination, allowed in cases:
            with self.subTest(frame=frame, destination=destination):
                self.forget_reports()
                self.portal.requests.clear()
                self.portal.page("/app/", f'<iframe src="{frame}/app/frame"></iframe>')
                self.portal.page("/app/frame", FRAME.replace("@@TARGET@@", f"{destination}/app/landed"))
                app = self.start()
                try:
                    if allowed:
                        self.assertEqual(self.portal.wait_report("landed"), f"{destination}/app/landed")
                    else:
                        # The engine refuses at once: nothing is asked for after it.
                        self.assertEqual(self.portal.wait_report("refused"), REFUSED)
                        self.assertNotIn("/app/landed", [path for _, path, _ in self.portal.requests])
                    # The frame came from its own host.
                    self.assertIn(("/app/frame", urlsplit(frame).netloc),
                                  [(path, headers.get("Host")) for _, path, headers in self.portal.requests])
                    self.assertIsNone(app.process.poll())
                finally:
                    # One instance per session: the next start needs this one gone.
                    app.cleanup()


if __name__ == "__main__":
    harness.main()
