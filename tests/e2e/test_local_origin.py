"""The local origin shell://localhost as pages of the real program see it."""

import json
import os

import harness

PLACEHOLDER = '<!doctype html><meta charset="utf-8"><title>Norvak</title>\n'

# (url, method, body, content type): every answer is the placeholder page.
CASES = [
    ("shell://localhost/", "GET", None, "text/html"),
    ("shell://localhost", "GET", None, "text/html"),
    ("shell://localhost/deep/route?q=1#f", "GET", None, "text/html"),
    ("shell://localhost/index", "GET", None, "text/html"),
    ("shell://localhost/x.svg", "GET", None, "image/svg+xml"),
    ("shell://localhost/a.js", "GET", None, "text/html"),
    ("shell://otherhost/", "GET", None, "text/html"),
    ("shell://localhost/loon%20strook/%FF", "GET", None, "text/html"),
    ("shell://localhost/", "POST", "salaris=1", "text/html"),
]


def page(requests):
    html = (harness.PORTAL / "local_origin.html").read_text()
    return html.replace("@@REQUESTS@@", json.dumps([{"url": u, "method": m, "body": b} for u, m, b, _ in requests]))


class LocalOrigin(harness.PortalTest):
    def setUp(self):
        super().setUp()
        self.portal.routes["/app/report.js"] = (200, [("Content-Type", "text/javascript")], (harness.PORTAL / "report.js").read_bytes())

    def test_every_request_from_the_portal_gets_the_placeholder_page(self):
        self.portal.page("/app/", page(CASES))
        self.start()
        got = self.portal.wait_report("answers")
        self.assertEqual(got["origin"], harness.ORIGIN)
        for (url, method, _, content_type), answer in zip(CASES, got["answers"], strict=True):
            with self.subTest(url=url, method=method):
                # The fetch passing the engine's CORS check is what shows the
                # allowed origin: the header itself is not exposed to pages.
                self.assertNotIn("error", answer)
                self.assertEqual((answer["status"], answer["type"], answer["body"]), (200, content_type, PLACEHOLDER))
                self.assertIsNone(answer["policy"])

    def test_the_answers_allow_only_the_portal_origin(self):
        # A page of another origin, reached from the portal: the same
        # request is refused there, since the answer names the portal.
        self.portal.page("/app/other", page(CASES[:1]))
        for origin in harness.FOREIGN_ORIGINS:
            with self.subTest(origin=origin):
                self.portal.page("/app/", f'<script>location.href = "{origin}/app/other";</script>')
                app = self.start()
                got = self.portal.wait_report("answers")
                app.cleanup()
                self.assertEqual(got["origin"], origin)
                self.assertEqual(got["answers"], [{"error": "TypeError"}])

    def test_a_page_shown_from_the_local_origin_gets_the_bridge(self):
        # The probe's front end is a page that reports; the shipped
        # placeholder has no script to tell.
        self.portal.page("/app/", '<script>location.href = "shell://localhost/deep/route?q=1";</script>')
        app = harness.App(binary=os.environ["NORVAK_LOCAL_PAGE_PROBE"])
        self.apps.append(app)
        app.wait_window()
        got = self.portal.wait_report("local-page")
        self.assertEqual(got, {
            "url": "shell://localhost/deep/route?q=1",
            "isShell": True,
            "labels": ["main", "main"],
            "version": {"error": "Command plugin:app|version not allowed by ACL"},
            "print": {"error": "Command plugin:webview|print not allowed by ACL"},
        })


if __name__ == "__main__":
    harness.main()
