"""Runs the real program under the test display against a local test portal.

The portal is an HTTP server on 127.0.0.1 at the port the program was built
for; for the program as shipped, an HTTPS server on port 443 at the real
host name, inside the namespaces that shipped.py sets up. Its pages report
results back by POSTing JSON to /report/<name>; a test waits for a report by
name. Everything a test starts it stops by PID.

With NORVAK_E2E_DESKTOP=wayland the program runs on Wayland instead: each
test starts a private weston, and the program gets no X display at all.
Windows are then found and closed over the accessibility bus; cases that
only X11 can drive are skipped with the reason (x11_only).
"""

import ctypes
import json
import os
import queue
import re
import select
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import urlsplit

import shipped

CONFIG = json.loads(Path(os.environ["NORVAK_E2E_CONFIG"]).read_text())
BINARY = CONFIG["binary"]
# The portal the program was built for: the test portal on 127.0.0.1, or the
# shipped https one, which only the namespaces of shipped.py serve.
PORTAL_URL = urlsplit(CONFIG["portal"])
SHIPPED = PORTAL_URL.scheme == "https"
if SHIPPED and "NORVAK_E2E_TLS" not in os.environ:
    sys.exit("the program is built for the shipped portal: run its tests through tests/e2e/shipped.py")
TLS = Path(os.environ["NORVAK_E2E_TLS"]) if SHIPPED else None
PORT = PORTAL_URL.port or 443
ORIGIN = f"{PORTAL_URL.scheme}://{PORTAL_URL.netloc}"
if SHIPPED:
    HOSTS = shipped.hosts(CONFIG["portal"])
    # An origin of the portal's own site, and one of another site.
    SAME_SITE_ORIGIN = f"https://{HOSTS['same_site']}"
    OTHER_ORIGIN = f"https://{HOSTS['other_site']}"
    FOREIGN_ORIGINS = [SAME_SITE_ORIGIN, OTHER_ORIGIN]
else:
    OTHER_ORIGIN = f"http://localhost:{PORT}"
    FOREIGN_ORIGINS = [OTHER_ORIGIN]
ROOT = Path(__file__).resolve().parents[2]
PORTAL = Path(__file__).parent / "portal"
TITLE = "Norvak - werknemersapp"
# The application id; the engine names the program's data folders after it.
APP_ID = "bv.norvak.werknemersapp"
WAYLAND = os.environ.get("NORVAK_E2E_DESKTOP") == "wayland"
# python3-pyatspi is Debian's, so it imports only into Debian's own
# interpreter, which need not be the one running the tests.
SYSTEM_PYTHON = "/usr/bin/python3"
ACCESSIBILITY = Path(__file__).parent / "accessibility.py"

PR_SET_PDEATHSIG = 1

# Why a case cannot run on Wayland.
NO_POSITIONS = "Wayland tells no client where a window is, so xdotool cannot point at a place in it"
NO_WINDOW_CONTROL = "Wayland lets no client move, resize or minimise another client's window"
X_DRAG_SOURCE = "the drag source is an X client, and without XWayland no X drag reaches a Wayland window"
X_PROPERTIES = "Wayland windows have no X properties; the Wayland counterpart is its own case"


def x11_only(reason):
    return unittest.skipIf(WAYLAND, f"not on Wayland: {reason}")


def wayland_only(reason):
    return unittest.skipUnless(WAYLAND, f"only on Wayland: {reason}")


class _PortalServer(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, handler):
        super().__init__(address, handler)
        self.tls = None
        if SHIPPED:
            self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.tls.load_cert_chain(TLS / "server.pem", TLS / "server.key")

    def get_request(self):
        request, client_address = super().get_request()
        if self.tls is not None:
            # The handshake waits for the first read, in the request's own
            # thread, so a client that stalls in it holds up no other.
            request = self.tls.wrap_socket(request, server_side=True, do_handshake_on_connect=False)
        return request, client_address

    def handle_error(self, request, client_address):
        # A client gone mid-answer or mid-handshake (an engine process the test killed) is no fault of the portal's.
        if not isinstance(sys.exc_info()[1], (ConnectionError, ssl.SSLEOFError)):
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


def wait_until(condition, timeout=5, what="the condition"):
    """Polls the condition until it holds; fails after the timeout."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} did not come within {timeout} s")
        time.sleep(0.05)


def x_active_window():
    return run("xdotool", "getactivewindow", check=False).stdout.strip()


def accessibility(*arguments, timeout=15):
    """What the accessibility bus shows of a program (see accessibility.py)."""
    return json.loads(run(SYSTEM_PYTHON, str(ACCESSIBILITY), *map(str, arguments), timeout=timeout).stdout)


def find_node(node, role, name=None):
    """The first node of an accessibility tree with the role (and name), depth first."""
    if node["role"] == role and (name is None or node["name"] == name):
        return node
    for child in node.get("children", []):
        found = find_node(child, role, name)
        if found is not None:
            return found
    return None


def end_with_parent():
    """Run in a child before exec: it gets SIGTERM when the test process ends,
    however that ends. Weston's X11 backend spins on a CPU once its display is
    gone, so it must not outlive the test display."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class X11:
    """The test display itself: windows are X windows, found and driven with
    xdotool and wmctrl."""

    def prepare(self, environment):
        # GTK would take a Wayland desktop the tests run on over the test display.
        environment.pop("WAYLAND_DISPLAY", None)
        environment.update(GDK_BACKEND="x11")

    def find_window(self, pid, title):
        found = run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", f"^{re.escape(title)}$", check=False)
        ids = found.stdout.split()
        return ids[0] if ids else None

    def windows(self, pid):
        return run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", ".", check=False).stdout.split()

    def title(self, pid, window):
        return run("xdotool", "getwindowname", window).stdout.strip()

    def activate(self, window):
        run("xdotool", "windowactivate", "--sync", window, check=False)
        wait_until(lambda: x_active_window() == window, what=f"window {window} active")

    def close(self, pid, window):
        """What the close button does: WM_DELETE_WINDOW through the window manager."""
        run("wmctrl", "-i", "-c", window)

    def client_size(self, pid, window):
        return geometry(window)

    def is_fullscreen(self, pid, window):
        return "_NET_WM_STATE_FULLSCREEN" in run("xprop", "-id", window, "_NET_WM_STATE").stdout

    def stderr(self, text):
        return text

    def close_compositor(self):
        pass


class Wayland:
    """A private weston for one test. Without a seat it is headless; with
    one it is weston's X11 backend nested in the test display, whose seat
    takes the keys xdotool types into that X window. A window here is known
    by its title, and seen, measured and closed over the accessibility bus,
    the one view of it that another client has."""

    SOCKET = "norvak-test"
    # The nested compositor's window must fit the test display with its frame.
    OUTPUT = (1000, 960)
    # Without a seat GTK complains at every start that there is no keyboard;
    # a desktop always has a seat.
    SEATLESS = re.compile(r"\n\([^)\n]*\): Gdk-CRITICAL \*\*: [0-9:.]+: gdk_seat_get_keyboard: "
                          r"assertion 'GDK_IS_SEAT \(seat\)' failed\n")

    def __init__(self, seat):
        self.seat = seat
        self.runtime = Path(tempfile.mkdtemp(prefix="norvak-wayland-"))
        backend = "x11-backend.so" if seat else "headless-backend.so"
        width, height = self.OUTPUT
        self.log = open(self.runtime / "weston.log", "wb")
        self.process = subprocess.Popen(
            ["weston", f"--backend={backend}", "--use-pixman", f"--socket={self.SOCKET}", "--no-config", "--idle-time=0",
             f"--width={width}", f"--height={height}"],
            env=dict(os.environ, XDG_RUNTIME_DIR=str(self.runtime)), stdout=self.log, stderr=subprocess.STDOUT,
            preexec_fn=end_with_parent)
        self.x_window = None
        deadline = time.monotonic() + 10
        while not (self.runtime / self.SOCKET).exists() or (seat and self.x_window is None):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close_compositor()
                raise AssertionError(f"weston did not start: {(self.runtime / 'weston.log').read_text(errors='replace')}")
            if seat:
                found = run("xdotool", "search", "--onlyvisible", "--class", "^Weston Compositor$", check=False).stdout.split()
                self.x_window = found[0] if found else None
            time.sleep(0.05)

    def prepare(self, environment):
        environment.pop("DISPLAY", None)
        environment.update(WAYLAND_DISPLAY=self.SOCKET, XDG_RUNTIME_DIR=str(self.runtime), GDK_BACKEND="wayland")

    def windows_of(self, pid):
        try:
            return [window for window in accessibility("windows", pid) if "showing" in window["states"]]
        except (subprocess.CalledProcessError, subprocess.TimeoutExpired):
            return []  # not on the bus yet, or gone

    def find_window(self, pid, title):
        return title if any(window["name"] == title for window in self.windows_of(pid)) else None

    def windows(self, pid):
        return [window["name"] for window in self.windows_of(pid)]

    def title(self, pid, window):
        # The window was found by its title; what it shows now is its frame's name.
        frames = [found["name"] for found in self.windows_of(pid) if found["role"] == "frame"]
        return frames[0] if frames else None

    def activate(self, window):
        if not self.seat:
            raise AssertionError("this compositor has no seat: give the test class wayland_seat = True")
        run("xdotool", "windowactivate", "--sync", self.x_window, check=False)
        wait_until(lambda: x_active_window() == self.x_window, what="the compositor's window active")

    def close(self, pid, window):
        """The close button of GTK's own title bar, which it draws on a
        compositor that leaves the frame to the client, as weston does."""
        accessibility("press", pid, window, "Close")

    def client_size(self, pid, window):
        """The size of what GTK puts inside its title bar: the menu bar and the view."""
        for found in accessibility("tree", pid):
            if found["name"] == window:
                content = next(child for child in found["children"] if find_node(child, "menu bar"))
                return tuple(content["extents"][2:])
        raise AssertionError(f"no window {window!r}")

    def is_fullscreen(self, pid, window):
        # A full-screen window has no title bar and no shadow: it is the output.
        return any(tuple(found["extents"][2:]) == self.OUTPUT for found in self.windows_of(pid) if found["name"] == window)

    def stderr(self, text):
        return text if self.seat else self.SEATLESS.sub("\n", text)

    def close_compositor(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


X11_DESKTOP = X11()


class Microphone:
    """A private sound server whose one source is a silent microphone, so that
    the engine has a capture device to ask the shell about. Programs reach it
    through the environment of env()."""

    def __init__(self):
        self.folder = Path(tempfile.mkdtemp(prefix="norvak-sound-"))
        self.socket = self.folder / "native"
        self.log = open(self.folder / "pulseaudio.log", "wb")
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "--log-target=stderr",
             "-L", f"module-native-protocol-unix socket={self.socket} auth-anonymous=1",
             "-L", "module-null-source source_name=norvak_test_microphone"],
            env=dict(os.environ, HOME=str(self.folder), XDG_RUNTIME_DIR=str(self.folder)),
            stdout=self.log, stderr=subprocess.STDOUT, preexec_fn=end_with_parent)
        deadline = time.monotonic() + 10
        while not self.socket.exists():
            if self.process.poll() is not None or time.monotonic() > deadline:
                log = (self.folder / "pulseaudio.log").read_text(errors="replace")
                self.close()
                raise AssertionError(f"pulseaudio did not start: {log}")
            time.sleep(0.05)

    def env(self):
        return {"PULSE_SERVER": f"unix:{self.socket}"}

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class App:
    """One run of the real program with a private home directory."""

    def __init__(self, home=None, env=None, binary=None, arguments=(), desktop=X11_DESKTOP):
        self.desktop = desktop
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
        )
        desktop.prepare(environment)
        environment.update(env or {})
        self.stderr_path = self.home / "stderr.txt"
        self.stderr_file = open(self.stderr_path, "wb")
        self.process = subprocess.Popen([binary or BINARY, *arguments], env=environment, stdout=subprocess.DEVNULL, stderr=self.stderr_file)
        self.window = None

    def find_window(self, title=TITLE, timeout=30):
        """A visible window of the program with this title, once there is one."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended with {self.process.returncode}: {self.stderr()}")
            found = self.desktop.find_window(self.process.pid, title)
            if found is not None:
                return found
            time.sleep(0.1)
        raise AssertionError(f"no window {title!r} appeared")

    def wait_window(self, timeout=30):
        self.window = self.find_window(TITLE, timeout)
        return self.window

    def windows(self):
        return self.desktop.windows(self.process.pid)

    def title(self):
        return self.desktop.title(self.process.pid, self.window)

    def client_size(self):
        """Width and height of the window's client area: the menu bar and the view."""
        return self.desktop.client_size(self.process.pid, self.window)

    def is_fullscreen(self):
        return self.desktop.is_fullscreen(self.process.pid, self.window)

    def activate(self):
        self.desktop.activate(self.window)

    def key(self, *keys):
        self.activate()
        run("xdotool", "key", "--delay", "50", *keys)

    def close_button(self):
        self.desktop.close(self.process.pid, self.window)

    def wait_exit(self, timeout=20):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end")

    def stderr(self):
        self.stderr_file.flush()
        return self.desktop.stderr(self.stderr_path.read_text(errors="replace"))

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
        # The source reports the drag's end, after the drop was taken or
        # failed; read unbuffered, so that a line already taken is not waited for.
        ended = ""
        deadline = time.monotonic() + 10
        while "end" not in ended.splitlines():
            if not select.select([source.stdout.fileno()], [], [], max(0, deadline - time.monotonic()))[0]:
                raise AssertionError(f"the drag did not end within 10 s: {ended!r}")
            chunk = os.read(source.stdout.fileno(), 4096)
            if not chunk:
                raise AssertionError(f"the drag source ended before the drag: {ended!r}")
            ended += chunk.decode()
    finally:
        source.kill()
        output, _ = source.communicate(timeout=10)
    return ended + output


def geometry(window):
    """The client area of a window: width and height in pixels."""
    out = run("xwininfo", "-id", window).stdout
    width = int(re.search(r"Width: (\d+)", out).group(1))
    height = int(re.search(r"Height: (\d+)", out).group(1))
    return width, height


class PortalTest(unittest.TestCase):
    """A test with a fresh portal; apps started through start() are stopped after it.
    On Wayland a class whose cases type keys sets wayland_seat."""

    wayland_seat = False

    def setUp(self):
        self.desktop = Wayland(self.wayland_seat) if WAYLAND else X11_DESKTOP
        self.addCleanup(self.desktop.close_compositor)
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
        app = App(home, env, desktop=self.desktop)
        self.apps.append(app)
        if wait:
            app.wait_window()
        return app


def main():
    unittest.main(argv=[sys.argv[0]], verbosity=2)
