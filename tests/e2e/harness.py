"""Runs the real program under the test display against a local test portal.

The portal is an HTTP server on 127.0.0.1 at the port the program was built
for. Its pages report results back by POSTing JSON to /report/<name>; a test
waits for a report by name. Everything a test starts it stops by PID.
"""

import json
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

CONFIG = json.loads(Path(os.environ["NORVAK_E2E_CONFIG"]).read_text())
BINARY = CONFIG["binary"]
PORT = int(CONFIG["port"])
ORIGIN = f"http://127.0.0.1:{PORT}"
ROOT = Path(__file__).resolve().parents[2]
PORTAL = Path(__file__).parent / "portal"
TITLE = "Norvak - werknemersapp"
# The application id; the engine names the program's data folders after it.
APP_ID = "bv.norvak.werknemersapp"


class _PortalServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client gone mid-answer (an engine process the test killed) is no fault of the portal's.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


class Portal:
    """The test portal: routes map a path to (status, headers, body)."""

    def __init__(self):
        self.routes = {}
        self.reports = queue.Queue()
        self.requests = []
        portal = self

        class Handler(BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def _answer(self):
                path = self.path.split("?")[0]
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                portal.requests.append((self.command, self.path, dict(self.headers)))
                if path.startswith("/report/"):
                    name = path[len("/report/"):]
                    try:
                        value = json.loads(body.decode() or "null")
                    except ValueError:
                        value = body.decode(errors="replace")
                    portal.reports.put((name, value))
                    self.send_response(204)
                    self.send_header("Access-Control-Allow-Origin", "*")
                    self.end_headers()
                    return
                route = portal.routes.get(path)
                if route is None:
                    self.send_response(404)
                    self.end_headers()
                    return
                status, headers, content = route(self) if callable(route) else route
                self.send_response(status)
                for name, value in headers:
                    self.send_header(name, value)
                self.send_header("Content-Length", str(len(content)))
                self.end_headers()
                self.wfile.write(content)

            do_GET = do_POST = do_PUT = _answer

        self.server = _PortalServer(("127.0.0.1", PORT), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def page(self, path, html, headers=()):
        self.routes[path] = (200, [("Content-Type", "text/html; charset=utf-8"), *headers], html.encode())

    def page_file(self, path, name, headers=()):
        self.page(path, (PORTAL / name).read_text(), headers)

    def wait_report(self, name, timeout=20):
        deadline = time.monotonic() + timeout
        skipped = []
        try:
            while True:
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    raise AssertionError(f"no report {name!r} within {timeout} s")
                try:
                    got, value = self.reports.get(timeout=remaining)
                except queue.Empty:
                    continue
                if got == name:
                    return value
                skipped.append((got, value))
        finally:
            for item in skipped:
                self.reports.put(item)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def run(*command, check=True, timeout=10):
    return subprocess.run(command, check=check, timeout=timeout, capture_output=True, text=True)


class App:
    """One run of the real program with a private home directory."""

    def __init__(self, home=None, env=None, binary=None, arguments=()):
        self.own_home = home is None
        self.home = Path(home or tempfile.mkdtemp(prefix="norvak-e2e-"))
        environment = dict(os.environ)
        environment.update(
            HOME=str(self.home),
            XDG_DATA_HOME=str(self.home / ".local/share"),
            XDG_CACHE_HOME=str(self.home / ".cache"),
            XDG_CONFIG_HOME=str(self.home / ".config"),
            GTK_IM_MODULE="none",
            GSETTINGS_BACKEND="memory",
            NO_AT_BRIDGE="1",
        )
        environment.update(env or {})
        self.stderr_path = self.home / "stderr.txt"
        self.stderr_file = open(self.stderr_path, "wb")
        self.process = subprocess.Popen([binary or BINARY, *arguments], env=environment, stdout=subprocess.DEVNULL, stderr=self.stderr_file)
        self.window = None

    def wait_window(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended with {self.process.returncode}: {self.stderr()}")
            found = run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), "--name", f"^{re.escape(TITLE)}$", check=False)
            ids = found.stdout.split()
            if ids:
                self.window = ids[0]
                return self.window
            time.sleep(0.1)
        raise AssertionError("the window did not appear")

    def windows(self):
        found = run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), "--name", ".", check=False)
        return found.stdout.split()

    def activate(self):
        run("xdotool", "windowactivate", "--sync", self.window, check=False)
        time.sleep(0.2)

    def key(self, *keys):
        self.activate()
        run("xdotool", "key", "--delay", "50", *keys)

    def close_button(self):
        """What the close button does: WM_DELETE_WINDOW through the window manager."""
        run("wmctrl", "-i", "-c", self.window)

    def wait_exit(self, timeout=20):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end")

    def stderr(self):
        self.stderr_file.flush()
        return self.stderr_path.read_text(errors="replace")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait(timeout=10)
        self.stderr_file.close()

    def cleanup(self):
        self.stop()
        if self.own_home:
            shutil.rmtree(self.home, ignore_errors=True)


def descendants(pid):
    """The PIDs of every process below the given one, from /proc."""
    found, queue = [], [pid]
    while queue:
        parent = queue.pop()
        for task in Path(f"/proc/{parent}/task").glob("*"):
            try:
                children = [int(child) for child in (task / "children").read_text().split()]
            except OSError:
                continue
            found += children
            queue += children
    return found


def process_name(pid):
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return ""


DRAG_SOURCE = Path(os.environ["NORVAK_E2E_CONFIG"]).parent / "norvak-drag-source"


def drag_files(window, files, x, y):
    """A real XDND drag of the files from the test drag source onto (x, y) of
    the window's client area: press in the source, move in steps, release.
    Returns the drag source's output once it has ended."""
    source = subprocess.Popen([str(DRAG_SOURCE), *map(str, files)], stdout=subprocess.PIPE, text=True)
    try:
        if source.stdout.readline().strip() != "ready":
            raise AssertionError("the drag source did not start")
        source_window = None
        for _ in range(50):
            found = run("xdotool", "search", "--onlyvisible", "--name", "^norvak drag source$", check=False).stdout.split()
            if found:
                source_window = found[0]
                break
            time.sleep(0.1)
        if source_window is None:
            raise AssertionError("the drag source's window did not appear")
        time.sleep(0.5)
        run("xdotool", "mousemove", "--window", source_window, "100", "100", "mousedown", "1")
        time.sleep(0.3)
        frame = dict(line.split("=") for line in run("xdotool", "getwindowgeometry", "--shell", window).stdout.split())
        target_x, target_y = int(frame["X"]) + x, int(frame["Y"]) + y
        pointer = dict(line.split("=") for line in run("xdotool", "getmouselocation", "--shell").stdout.split())
        start_x, start_y = int(pointer["X"]), int(pointer["Y"])
        for step in range(1, 21):
            run("xdotool", "mousemove", str(start_x + (target_x - start_x) * step // 20),
                str(start_y + (target_y - start_y) * step // 20))
            time.sleep(0.05)
        time.sleep(0.5)
        run("xdotool", "mouseup", "1")
        time.sleep(1.5)
    finally:
        source.kill()
        output, _ = source.communicate(timeout=10)
    return output


def geometry(window):
    """The client area of a window: width and height in pixels."""
    out = run("xwininfo", "-id", window).stdout
    width = int(re.search(r"Width: (\d+)", out).group(1))
    height = int(re.search(r"Height: (\d+)", out).group(1))
    return width, height


class PortalTest(unittest.TestCase):
    """A test with a fresh portal; apps started through start() are stopped after it."""

    def setUp(self):
        self.portal = Portal()
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            app.cleanup()
        self.portal.close()

    def forget_reports(self):
        while not self.portal.reports.empty():
            self.portal.reports.get_nowait()

    def cookie_after_restart(self, home):
        """Starts the program again in the same home; the Cookie header of its
        first request for the portal page."""
        self.portal.requests.clear()
        self.forget_reports()
        app = self.start(home=home)
        self.portal.wait_report("shown")
        cookies = [headers.get("Cookie", "") for _, path, headers in self.portal.requests
                   if path.split("?")[0] == "/app/"]
        app.stop()
        return cookies[0] if cookies else ""

    def start(self, home=None, env=None, wait=True):
        app = App(home, env)
        self.apps.append(app)
        if wait:
            app.wait_window()
        return app


def main():
    unittest.main(argv=[sys.argv[0]], verbosity=2)
