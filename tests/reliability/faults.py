"""Faults: engine processes killed, the portal unreachable, a TLS failure,
an unwritable data directory, the program killed after a login, SIGTERM
under load. The program must stay up (or end as promised), keep answering
its own pages, and lose no login from 100 ms after it on.

The failing entropy source is covered by tests/e2e/test_window.py.
"""

import os
import shutil
import signal
import ssl
import subprocess
import tempfile
import threading
import time
import unittest
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

import common
import harness
from common import REFUSED, figure

PRINT_REFUSED = {"error": REFUSED.format("plugin:webview|print")}
TLS_PORT = harness.PORT + 1
KILL_DELAYS_MS = [0, 100, 500, 1500]
KILL_TRIALS = 1 if common.SHORT else 5


class Faults(common.ReliabilityTest):
    def serve(self, scenario):
        self.portal.page("/app/", common.page("faults.html", scenario))
        self.portal.routes["/app/ping"] = (200, [("Content-Type", "text/plain")], b"pong")

    def kill_web_process_during_a_burst(self):
        self.serve({"burst": 5000})
        app = self.start()
        self.portal.wait_report("burst-sent", timeout=60)
        for pid in common.engine_processes(app.process.pid, "web"):
            os.kill(pid, signal.SIGKILL)
        time.sleep(3)  # late answers arrive for a page that is gone
        self.assert_alive(app)
        self.assertEqual(len(app.windows()), 1)
        return app

    def test_killing_the_web_process_during_a_burst_leaves_the_window_closable(self):
        app = self.kill_web_process_during_a_burst()
        app.close_button()
        self.assertEqual(app.wait_exit(), 0)

    # Found by this suite: with the web process gone, Ctrl+Q no longer ends
    # the program (the key never comes back from the dead view to the menu).
    def test_killing_the_web_process_during_a_burst_leaves_quit_working(self):
        app = self.kill_web_process_during_a_burst()
        app.key("ctrl+q")
        self.assertEqual(app.wait_exit(timeout=10), 0)

    def test_killing_the_network_process_leaves_the_page_and_its_refusals(self):
        self.serve({"networkKill": True})
        app = self.start()
        self.portal.wait_report("ready")
        killed = common.engine_processes(app.process.pid, "network")
        self.assertTrue(killed, "no network process found")
        for pid in killed:
            os.kill(pid, signal.SIGKILL)
        after = self.portal.wait_report("after-network-kill", timeout=60)
        figure("faults.network_kill.attempts_until_portal_answers", after["attempts"])
        self.assertEqual(after["refusal"], PRINT_REFUSED)
        self.assertEqual(after["local"], 200)
        again = self.portal.wait_report("again", timeout=30)
        self.assertEqual(again, {"refusal": PRINT_REFUSED, "local": 200})
        self.assert_alive(app)

    def test_an_unreachable_portal_shows_the_error_page_and_the_shell_still_answers(self):
        self.serve({"away": "http://127.0.0.1:9/app/"})
        app = self.start()
        self.portal.wait_report("shown")
        time.sleep(3)
        self.assert_alive(app)
        self.assertEqual(len(app.windows()), 1)
        app.close_button()
        self.assertEqual(app.wait_exit(), 0)

    def test_a_self_signed_portal_certificate_fails_the_load(self):
        folder = Path(tempfile.mkdtemp(prefix="norvak-tls-"))
        self.addCleanup(shutil.rmtree, folder, True)
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", str(folder / "key.pem"),
                        "-out", str(folder / "cert.pem")], check=True, capture_output=True)
        served, handshakes = [], []

        class Handler(BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                served.append(self.path)
                body = b"<script>fetch('http://127.0.0.1:%d/report/tls-loaded',{method:'POST',body:'1'})</script>" % harness.PORT
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        class TlsServer(ThreadingHTTPServer):
            def get_request(self):
                sock, address = super().get_request()
                handshakes.append(address)
                return sock, address

        server = TlsServer(("127.0.0.1", TLS_PORT), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(folder / "cert.pem", folder / "key.pem")
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)

        self.serve({"away": f"https://127.0.0.1:{TLS_PORT}/app/"})
        app = self.start()
        self.portal.wait_report("shown")
        with self.assertRaises(AssertionError):
            self.portal.wait_report("tls-loaded", timeout=5)
        self.assertTrue(handshakes, "the engine never tried the https portal")
        self.assertEqual(served, [], "a page was served over the untrusted connection")
        figure("faults.tls.connections_tried", len(handshakes))
        self.assert_alive(app)

    def unwritable_data_homes(self, root):
        """Data folders on a read-only and on a full filesystem (tmpfs mounts; skipped where mounting is refused)."""
        homes = {}
        read_only = root / "read-only"
        read_only.mkdir()
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", str(read_only)], capture_output=True).returncode == 0:
            self.addCleanup(subprocess.run, ["umount", "-l", str(read_only)], capture_output=True)
            homes["read-only"] = read_only / "data"
        full = root / "full"
        full.mkdir()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", str(full)], capture_output=True)
        if mounted.returncode == 0:
            self.addCleanup(subprocess.run, ["umount", "-l", str(full)], capture_output=True)
            subprocess.run(["dd", "if=/dev/zero", f"of={full}/filler", "bs=4k"], capture_output=True)
            homes["full"] = full / "data"
        return homes

    def test_an_unwritable_data_directory_still_runs_the_program(self):
        root = Path(tempfile.mkdtemp(prefix="norvak-data-"))
        self.addCleanup(shutil.rmtree, root, True)
        homes = self.unwritable_data_homes(root)
        if not homes:
            self.skipTest("no tmpfs can be mounted here")
        for name, data_home in homes.items():
            with self.subTest(data=name):
                self.forget_reports()
                self.serve({})
                app = self.start(env={"XDG_DATA_HOME": str(data_home)})
                self.assertEqual(self.portal.wait_report("shown"), {"visit": 1})
                app.close_button()
                self.assertEqual(app.wait_exit(), 0)
                said = [line for line in app.stderr().splitlines() if "website data folder" in line]
                figure(f"faults.data_{name.replace(' ', '_').replace('-', '_')}.stderr_lines_about_it", len(said))
                if name != "full":  # a full disk shows only when the engine writes, and it does not say so
                    self.assertEqual(len(said), 1, app.stderr())

    def test_a_login_survives_a_kill_from_100_ms_after_it(self):
        self.serve({"login": True})
        self.portal.routes["/app/login"] = (200, [("Set-Cookie", "session=kept; Max-Age=86400; Path=/; HttpOnly")], b"")
        survived = {}
        for delay in KILL_DELAYS_MS:
            for _ in range(KILL_TRIALS):
                home = tempfile.mkdtemp(prefix="norvak-kill-")
                self.addCleanup(shutil.rmtree, home, True)
                first = self.start(home=home)
                self.portal.wait_report("logged-in")
                time.sleep(delay / 1000)
                first.process.send_signal(signal.SIGKILL)
                first.wait_exit()
                time.sleep(2)  # the engine's own processes end by themselves
                survived.setdefault(delay, []).append("session=kept" in self.cookie_after_restart(home))
                self.forget_reports()
            figure(f"faults.sigkill_{delay}ms.login_survived", f"{sum(survived[delay])}/{KILL_TRIALS}")
        for delay in KILL_DELAYS_MS:
            if delay >= 100:
                self.assertTrue(all(survived[delay]), f"a login was lost to a kill {delay} ms after it")

    def test_sigterm_during_a_burst_ends_with_status_zero(self):
        self.serve({"burst": 5000})
        app = self.start()
        self.portal.wait_report("burst-sent", timeout=60)
        app.process.terminate()
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    common.main()
