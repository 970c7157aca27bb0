"""Faults: engine processes killed, the portal unreachable, a TLS failure,
base folders that are plain files, a read-only and a full data home, the
program killed after a login, Ctrl+Q just after a page stored something,
SIGTERM under load. The program must stay up (or end as promised), keep
answering its own pages, lose no login from 100 ms after it on, and lose
nothing a page stored before Ctrl+Q.

The failing entropy source is covered by tests/e2e/test_window.py.
"""

import os
import shutil
import signal
import socket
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
# Base folder variables naming a plain file, or a path through one (relative to the home folder).
PLAIN_FILE_FOLDERS = [
    ("XDG_DATA_HOME", "file"),
    ("XDG_DATA_HOME", "file/data"),
    ("XDG_CACHE_HOME", "file"),
    ("XDG_CONFIG_HOME", "file"),
    ("XDG_RUNTIME_DIR", "file"),
]


# Writes a cookie and a localStorage value and says so at once; with an
# empty value it reports what it finds of both.
STORED_JUST_BEFORE_QUIT = """<!doctype html><title>store</title><script>
const value = '%s';
if (value) {
  document.cookie = 'late=' + value + '; Max-Age=86400; Path=/';
  localStorage.setItem('late', value);
}
fetch('/report/' + (value ? 'written' : 'found'), {method: 'POST', body: JSON.stringify({
  cookie: document.cookie, stored: localStorage.getItem('late')})});
</script>"""


def our_lines(stderr):
    return [line for line in stderr.splitlines() if line.startswith("norvak: ")]


class Faults(common.ReliabilityTest):
    def serve(self, scenario):
        self.portal.page("/app/", common.page("faults.html", scenario))
        self.portal.routes["/app/ping"] = (200, [("Content-Type", "text/plain")], b"pong")

    def serve_login(self):
        self.serve({"login": True})
        self.portal.routes["/app/login"] = (200, [("Set-Cookie", "session=kept; Max-Age=86400; Path=/; HttpOnly")], b"")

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

    def kill_network_process(self, app):
        killed = common.engine_processes(app.process.pid, "network")
        self.assertTrue(killed, "no network process found")
        for pid in killed:
            os.kill(pid, signal.SIGKILL)

    def test_killing_the_network_process_leaves_the_page_and_its_refusals(self):
        self.serve({"networkKill": True})
        app = self.start()
        self.portal.wait_report("ready")
        time.sleep(1)  # the report's answer reaches the page: no load is in flight
        self.kill_network_process(app)
        after = self.portal.wait_report("after-network-kill", timeout=60)
        figure("faults.network_kill.attempts_until_portal_answers", after["attempts"])
        self.assertEqual(after["refusal"], PRINT_REFUSED)
        self.assertEqual(after["local"], 200)
        again = self.portal.wait_report("again", timeout=30)
        self.assertEqual(again, {"refusal": PRINT_REFUSED, "local": 200})
        self.assert_alive(app)

    # Killed with a load in flight, the network process never comes back for
    # the page: the engine fails each later load internally (a plain WebKitGTK
    # program does the same). The program must still stay up and close.
    def test_killing_the_network_process_during_a_load_leaves_the_window_closable(self):
        self.serve({"heldLoad": True})
        app = self.start()
        self.portal.wait_report("at-gate", timeout=30)
        self.kill_network_process(app)
        self.gate.put("go")
        time.sleep(3)
        self.assert_alive(app)
        self.assertEqual(len(app.windows()), 1)
        app.close_button()
        self.assertEqual(app.wait_exit(), 0)

    def test_an_unreachable_portal_shows_the_error_page_and_the_shell_still_answers(self):
        # A port nothing listens on: connection refused. (Port 9 is one the
        # engine refuses to use at all; it shows no error page for it.)
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            closed = probe.getsockname()[1]
        # Back from the error page goes to the page before the one that left
        # for it, so the page steps to a second address first.
        self.serve({"route": ["/app/next", f"http://127.0.0.1:{closed}/app/"]})
        self.portal.routes["/app/next"] = self.portal.routes["/app/"]
        app = self.start()
        self.assertEqual(self.portal.wait_report("shown"), {"visit": 1})
        self.assertEqual(self.portal.wait_report("shown"), {"visit": 2})
        # The second page gave way to the unreachable address: the error page.
        self.assertEqual(sorted(self.portal.wait_report("left") for _ in range(2)), [1, 2])
        time.sleep(3)
        self.assert_alive(app)
        self.assertEqual(len(app.windows()), 1)
        # The error page runs none of our scripts; the back side button
        # leaves it for the first page, which asks the shell again.
        app.activate()
        harness.run("xdotool", "mousemove", "--window", app.window, "300", "400")
        time.sleep(0.3)
        harness.run("xdotool", "click", "8")
        self.assertEqual(self.portal.wait_report("again"), {"refusal": PRINT_REFUSED, "local": 200})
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

        self.serve({"route": [f"https://127.0.0.1:{TLS_PORT}/app/"]})
        app = self.start()
        self.portal.wait_report("shown")
        with self.assertRaises(AssertionError):
            self.portal.wait_report("tls-loaded", timeout=5)
        self.assertTrue(handshakes, "the engine never tried the https portal")
        self.assertEqual(served, [], "a page was served over the untrusted connection")
        figure("faults.tls.connections_tried", len(handshakes))
        self.assert_alive(app)

    def mount_tmpfs(self, folder, options):
        folder.mkdir(parents=True)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", str(folder)], capture_output=True).returncode:
            self.skipTest("no tmpfs can be mounted here")
        self.addCleanup(subprocess.run, ["umount", "-l", str(folder)], capture_output=True)

    def run_once(self, home, env=None):
        """Starts the program, waits for the portal page and closes it; the visit it reported and our stderr lines."""
        self.forget_reports()
        app = self.start(home=home, env=env)
        shown = self.portal.wait_report("shown")
        app.close_button()
        self.assertEqual(app.wait_exit(), 0)
        return shown, our_lines(app.stderr())

    # Found by this suite: each of these stopped the program, because the
    # sandbox binds paths below every base folder and bubblewrap refuses a
    # path through a plain file.
    def test_a_base_folder_that_is_a_plain_file_still_runs_the_program(self):
        for variable, named in PLAIN_FILE_FOLDERS:
            with self.subTest(variable=variable, named=named):
                home = Path(tempfile.mkdtemp(prefix="norvak-base-"))
                self.addCleanup(shutil.rmtree, home, True)
                (home / "file").write_text("not a folder")
                temporary = home / "tmp"
                temporary.mkdir()
                self.serve({})
                shown, said = self.run_once(home, {variable: str(home / named), "TMPDIR": str(temporary)})
                self.assertEqual(shown, {"visit": 1})
                self.assertEqual(len(said), 1, said)
                self.assertIn(variable, said[0])
                self.assertEqual(list(temporary.iterdir()), [], "the stand-in folder outlived the run")
                kept = (home / ".local/share" / harness.APP_ID / "cookies.sqlite").exists()
                self.assertEqual(kept, variable != "XDG_DATA_HOME")
                place = "under_a_file" if "/" in named else "a_file"
                figure(f"faults.{variable.lower()}_{place}.stderr_lines_about_it", len(said))

    def test_a_read_only_data_home_still_runs_the_program(self):
        home = Path(tempfile.mkdtemp(prefix="norvak-data-"))
        self.addCleanup(shutil.rmtree, home, True)
        self.mount_tmpfs(home / ".local/share", "ro,size=64k")
        self.serve({})
        shown, said = self.run_once(home)
        self.assertEqual(shown, {"visit": 1})
        self.assertEqual(len(said), 1, said)
        self.assertIn("cannot be written", said[0])
        figure("faults.data_read_only.stderr_lines_about_it", len(said))

    def test_a_full_data_home_says_so_and_keeps_the_login_it_holds(self):
        home = Path(tempfile.mkdtemp(prefix="norvak-data-"))
        self.addCleanup(shutil.rmtree, home, True)
        self.mount_tmpfs(home / ".local/share", "size=1m")
        self.serve_login()
        app = self.start(home=home)
        self.portal.wait_report("logged-in")
        app.close_button()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(our_lines(app.stderr()), [])
        subprocess.run(["dd", "if=/dev/zero", f"of={home}/.local/share/filler", "bs=4k"], capture_output=True)
        self.assertEqual(os.statvfs(home / ".local/share").f_bavail, 0)
        self.assertIn("session=kept", self.cookie_after_restart(home))
        said = our_lines((home / "stderr.txt").read_text(errors="replace"))
        self.assertEqual(len(said), 1, said)
        self.assertIn("full filesystem", said[0])
        figure("faults.data_full.stderr_lines_about_it", len(said))

    def test_a_login_survives_a_kill_from_100_ms_after_it(self):
        self.serve_login()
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
                # The restart must not log in: its report, sent as it was
                # stopped, could reach the portal after the next trial began
                # and be taken for that trial's login.
                self.serve({})
                survived.setdefault(delay, []).append("session=kept" in self.cookie_after_restart(home))
                self.serve_login()
                self.forget_reports()
            figure(f"faults.sigkill_{delay}ms.login_survived", f"{sum(survived[delay])}/{KILL_TRIALS}")
        for delay in KILL_DELAYS_MS:
            if delay >= 100:
                self.assertTrue(all(survived[delay]), f"a login was lost to a kill {delay} ms after it")

    def test_a_cookie_and_a_stored_value_written_just_before_ctrl_q_are_there_at_the_next_start(self):
        for trial in range(KILL_TRIALS):
            value = f"v{trial}-{time.monotonic_ns()}"
            home = tempfile.mkdtemp(prefix="norvak-quit-")
            self.addCleanup(shutil.rmtree, home, True)
            self.portal.page("/app/", STORED_JUST_BEFORE_QUIT % value)
            first = self.start(home=home)
            self.assertEqual(self.portal.wait_report("written")["stored"], value)
            first.key("ctrl+q")
            self.assertEqual(first.wait_exit(), 0)
            # At once: the engine's processes of the first run may still be
            # writing, and what they would lose is what this case is about.
            self.portal.page("/app/", STORED_JUST_BEFORE_QUIT % "")
            second = self.start(home=home)
            found = self.portal.wait_report("found")
            second.stop()
            self.assertIn(f"late={value}", found["cookie"], "the cookie written just before Ctrl+Q is gone")
            self.assertEqual(found["stored"], value, "the localStorage value written just before Ctrl+Q is gone")

    def test_sigterm_during_a_burst_ends_with_status_zero(self):
        self.serve({"burst": 5000})
        app = self.start()
        self.portal.wait_report("burst-sent", timeout=60)
        app.process.terminate()
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    common.main()
