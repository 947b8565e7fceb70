"""End-to-end harness: drives the real lumex binary in WebKitGTK under Xvfb.

A test file builds one Session (a virtual display, the loopback servers and a temporary home),
launches the application, lets a fixture page run its scenarios through the real bridge and reads
the results the page posts back. Python 3 standard library only.

    from harness import Session, main

    class Greeting(unittest.TestCase):
        def test_greet(self):
            results = SESSION.run_page("greet.html")
            self.assertEqual(results["world"]["value"], "Hello, World! ...")

    if __name__ == "__main__":
        main()

Servers: http://127.0.0.1:47801/ is the application's own address in the suite's programs; port
47802 and the host name "localhost" (on either port) give foreign origins. Both ports serve the
same files from tests/e2e/pages and share one result store. "/" serves the page the test chose.
A page can leave text for a later page, across origins and navigations, by posting it to /stash;
GET /stash answers with the text last posted since the application was launched.
Session.routes maps a path to (status, headers, body); a body wrapped in Slow comes late and in
pieces (slow loads and downloads).
"""

import argparse
import json
import os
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

HERE = Path(__file__).resolve().parent
PAGES = HERE / "pages"
APP_PORT = 47801
FOREIGN_PORT = 47802
APP_ORIGIN = f"http://127.0.0.1:{APP_PORT}"
FOREIGN_ORIGIN = f"http://127.0.0.1:{FOREIGN_PORT}"
WINDOW_TITLE = "PAVIN.APP"

# Filled by main() from the command line that CTest passes.
OPTIONS = argparse.Namespace(binary=None, badurl_binary=None, artifacts=None)

CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".png": "image/png",
    ".txt": "text/plain; charset=utf-8",
    ".svg": "image/svg+xml",
    ".woff2": "font/woff2",
    ".ttf": "font/ttf",
    ".wasm": "application/wasm",
}


class Slow:
    """A route body that comes slowly: the answer starts after `wait` seconds, and the body
    follows in `parts` pieces, `gap` seconds apart. Use it in Session.routes in place of bytes."""

    def __init__(self, body, wait=0.0, parts=1, gap=0.0):
        self.body, self.wait, self.parts, self.gap = body, wait, max(1, parts), gap


class _Server(ThreadingHTTPServer):
    """The loopback server. A page whose application is killed mid-request resets its connection:
    that is expected, so it is not printed as a failure."""

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            super().handle_error(request, client_address)


class Results:
    """What pages posted to /result, in arrival order, and every request the servers saw."""

    def __init__(self):
        self._cond = threading.Condition()
        self.posted = []
        self.requests = []

    def add_request(self, entry):
        with self._cond:
            self.requests.append(entry)
            self._cond.notify_all()

    def add(self, value):
        with self._cond:
            self.posted.append(value)
            self._cond.notify_all()

    def clear(self):
        with self._cond:
            self.posted.clear()
            self.requests.clear()

    def wait_for(self, predicate, timeout):
        """Waits until predicate(posted) is true; returns a copy of posted (raises on timeout)."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while not predicate(self.posted):
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"no matching result within {timeout}s; got {self.posted!r}")
                self._cond.wait(left)
            return list(self.posted)

    def wait_request(self, path, timeout):
        deadline = time.monotonic() + timeout
        with self._cond:
            while not any(r["path"] == path for r in self.requests):
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"no request for {path} within {timeout}s")
                self._cond.wait(left)


class _Handler(BaseHTTPRequestHandler):
    server_version = "e2e"
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):  # keep test output quiet
        pass

    def _record(self, body=b""):
        self.server.store.add_request({
            "method": self.command,
            "path": self.path,
            "port": self.server.server_address[1],
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "body": body,
        })

    def _send(self, status, body=b"", headers=None):
        slow = body if isinstance(body, Slow) else None
        if slow is not None:
            body = slow.body
            time.sleep(slow.wait)
        self.send_response(status)
        headers = dict(headers or {})
        headers.setdefault("Cache-Control", "no-store")
        headers.setdefault("Access-Control-Allow-Origin", "*")
        headers["Content-Length"] = str(len(body))
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        if self.command == "HEAD":
            return
        if slow is None:
            self.wfile.write(body)
            return
        size = -(-len(body) // slow.parts)
        try:
            for start in range(0, len(body), size):
                if start:
                    time.sleep(slow.gap)
                self.wfile.write(body[start:start + size])
                self.wfile.flush()
        except OSError:  # the client went away (a cancelled download)
            self.close_connection = True

    def do_OPTIONS(self):
        self._record()
        self._send(204, headers={
            "Access-Control-Allow-Methods": "GET, POST, OPTIONS",
            "Access-Control-Allow-Headers": "*",
        })

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        self._record(body)
        if self.path.split("?")[0] == "/stash":
            self.server.session.stash = body
            self._send(204)
        elif self.path.split("?")[0] == "/result":
            try:
                value = json.loads(body.decode("utf-8"))
            except ValueError:
                value = {"name": "__bad_result__", "raw": body.decode("utf-8", "replace")}
            self.server.store.add(value)
            self._send(204)
        else:
            self._send(404)

    def do_GET(self):
        self._record()
        path = self.path.split("?")[0].split("#")[0]
        if path == "/stash":
            self._send(200, self.server.session.stash, {"Content-Type": "text/plain"})
            return
        if path.startswith("/slow/"):
            # "/slow/<ms>/<path>": <path>, served after a pause (a slow page).
            _, _, ms, rest = path.split("/", 3)
            time.sleep(int(ms) / 1000)
            path = "/" + rest
        route = self.server.routes.get(path)
        if route is not None:
            status, headers, body = route
            self._send(status, body, headers)
            return
        if path == "/":
            path = "/" + self.server.session.page
        root = PAGES
        for prefix, folder in self.server.session.mounts.items():
            if path.startswith(prefix):
                root, path = folder, path[len(prefix):]
                break
        target = (root / path.lstrip("/")).resolve()
        if root not in target.parents or not target.is_file():
            self._send(404, b"not found", {"Content-Type": "text/plain"})
            return
        headers = {"Content-Type": CONTENT_TYPES.get(target.suffix, "application/octet-stream")}
        headers.update(self.server.session.page_headers)
        self._send(200, target.read_bytes(), headers)

    do_HEAD = do_GET


class AppProcess:
    """One running application: its window, keys, screenshots, exit status and standard error."""

    def __init__(self, session, binary, name):
        self.session = session
        self.name = name
        # One file per launch, so that a later launch cannot hide what an earlier one reported.
        self.stderr_path = session.tmp / f"{name}-{len(session.apps)}.stderr"
        self._stderr = open(self.stderr_path, "wb")
        # `binary` is a program, or a program and its arguments.
        argv = [str(a) for a in binary] if isinstance(binary, (list, tuple)) else [str(binary)]
        self.proc = subprocess.Popen(
            argv, env=session.env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=self._stderr, start_new_session=True)
        self.window = None

    # -- window ---------------------------------------------------------------------------
    def wait_window(self, timeout=30):
        """Waits for the window titled PAVIN.APP and returns its X id."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise AssertionError(f"application exited with {self.proc.returncode} before its "
                                     f"window appeared:\n{self.stderr()}")
            ids = self.session.xdotool("search", "--onlyvisible", "--name", f"^{WINDOW_TITLE}$",
                                       check=False)
            if ids:
                self.window = ids.split()[0]
                return self.window
            time.sleep(0.1)
        raise TimeoutError(f"no window titled {WINDOW_TITLE} within {timeout}s")

    def window_ids(self):
        return self.session.xdotool("search", "--name", f"^{WINDOW_TITLE}$", check=False).split()

    def geometry(self):
        """(x, y, width, height) of the window's X client area (menu bar included)."""
        out = self.session.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def title(self):
        return self.session.xdotool("getwindowname", self.window)

    def key(self, *keys):
        """Focuses the window and types the key combinations (e.g. "ctrl+w")."""
        self.session.xdotool("windowfocus", "--sync", self.window, check=False)
        self.session.xdotool("key", "--clearmodifiers", *keys)

    def click(self, x, y, button=1, repeat=1):
        """Clicks at window-relative (x, y)."""
        self.session.xdotool("mousemove", "--window", self.window, str(x), str(y))
        self.session.xdotool("click", "--repeat", str(repeat), str(button))

    def screenshot(self, name, whole_screen=False):
        """Saves a PNG of the window (or of the whole screen, to include dialogs) into the
        artifacts folder and returns its path. The screen is grabbed and cropped, since the web
        view's own surface is missing from a grab of the window alone."""
        path = self.session.artifacts / f"{name}.png"
        command = ["import", "-display", self.session.display, "-window", "root"]
        if self.window and not whole_screen:
            x, y, width, height = self.geometry()
            command += ["-crop", f"{width}x{height}+{x}+{y}", "+repage"]
        subprocess.run([*command, str(path)], env=self.session.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        return path

    # -- process --------------------------------------------------------------------------
    def wait_exit(self, timeout=15):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"application still running after {timeout}s") from None

    def running(self):
        return self.proc.poll() is None

    def stderr(self):
        if not self._stderr.closed:
            self._stderr.flush()
        return self.stderr_path.read_text("utf-8", "replace")

    def kill(self):
        """Ends the application and every process it started (web and network processes)."""
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait(10)
        else:
            try:  # helper processes that outlived the application
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self._stderr.close()


class Session:
    """A virtual display, the two loopback servers and a temporary home for WebKit."""

    def __init__(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="lumex-e2e-"))
        self.artifacts = Path(OPTIONS.artifacts or (HERE.parents[1] / "build" / "e2e" / "artifacts"))
        self.artifacts.mkdir(parents=True, exist_ok=True)
        self.results = Results()
        self.page = "blank.html"
        self.page_headers = {}
        self.routes = {}
        self.mounts = {}  # path prefix -> folder served under it (besides the fixture pages)
        self.stash = b""  # what a page last posted to /stash, served back by GET /stash
        self.apps = []
        self._xvfb = None
        self._wm = None
        self._servers = []
        try:
            for port in (APP_PORT, FOREIGN_PORT):
                self._start_server(port)
            self.display = self._start_display()
            self.env = self._environment()
        except BaseException:
            self.close()
            raise

    # -- setup ----------------------------------------------------------------------------
    def _start_display(self):
        read_fd, write_fd = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24", "-nolisten",
             "tcp", "-noreset"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        return ":" + number.decode().strip()

    def _environment(self):
        # lumex's own texts are English whatever language the machine running the suite speaks
        # (a test that wants another language sets LANG itself).
        env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DBUS_", "LC_"))
               and k not in ("LANG", "LANGUAGE")}
        env["LANG"] = "C.UTF-8"
        runtime = self.tmp / "runtime"
        for name in ("cache", "data", "config", "state"):
            (self.tmp / name).mkdir()
        runtime.mkdir(mode=0o700)
        env.update({
            "DISPLAY": self.display,
            # No session or accessibility buses that would outlive the run.
            "DBUS_SESSION_BUS_ADDRESS": "disabled:",
            "NO_AT_BRIDGE": "1",
            "XDG_CACHE_HOME": str(self.tmp / "cache"),
            "XDG_DATA_HOME": str(self.tmp / "data"),
            "XDG_CONFIG_HOME": str(self.tmp / "config"),
            "XDG_STATE_HOME": str(self.tmp / "state"),
            "XDG_RUNTIME_DIR": str(runtime),
            "HOME": str(self.tmp),
        })
        # Sanitizer builds: the few reports that arise wholly inside the engine's own libraries,
        # which are not instrumented, are not the program's (ubsan.supp says which). Other builds
        # read no such option.
        ubsan = [env.get("UBSAN_OPTIONS", ""), f"suppressions={HERE / 'ubsan.supp'}"]
        env["UBSAN_OPTIONS"] = ":".join(part for part in ubsan if part)
        return env

    def _start_server(self, port, wait=180):
        # The ports are fixed (the e2e build's address), so another run on this machine may hold
        # them for a while: wait for it rather than fail.
        deadline = time.monotonic() + wait
        while True:
            try:
                server = _Server(("127.0.0.1", port), _Handler)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.5)
        server.daemon_threads = True
        server.store = self.results
        server.session = self
        server.routes = self.routes
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self._servers.append(server)

    def stop_server(self, port):
        """Closes the server on `port`, so that connections to it are refused."""
        for server in [s for s in self._servers if s.server_address[1] == port]:
            server.shutdown()
            server.server_close()
            self._servers.remove(server)

    def start_server(self, port):
        self._start_server(port)

    def start_window_manager(self):
        """Starts openbox on the display (full screen and minimising need a window manager).
        Returns False when it is not installed."""
        if shutil.which("openbox") is None:
            return False
        if self._wm is None:
            self._wm = subprocess.Popen(
                ["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True)
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                       env=self.env, capture_output=True, text=True)
                if "window id" in check.stdout:
                    break
                time.sleep(0.1)
        return True

    # -- tools ----------------------------------------------------------------------------
    def xdotool(self, *args, check=True):
        done = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                              timeout=30)
        if check and done.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(args)} failed: {done.stderr.strip()}")
        return done.stdout.strip()

    # -- applications ---------------------------------------------------------------------
    @property
    def window_state_file(self):
        """Where the application keeps its window's size, place and state between starts."""
        return self.tmp / "state" / "app.lumex" / "window-state.json"

    def launch(self, page="blank.html", binary=None, name="lumex", headers=None,
               keep_window_state=False):
        """Serves `page` at "/" and starts the application (the e2e binary by default). The
        window starts at its configured size unless `keep_window_state` is set: the state an
        earlier launch of the session saved is removed first."""
        if not keep_window_state:
            self.window_state_file.unlink(missing_ok=True)
        self.page = page
        self.page_headers = dict(headers or {})
        self.results.clear()
        self.stash = b""
        app = AppProcess(self, binary or OPTIONS.binary, name)
        self.apps.append(app)
        return app

    def run_page(self, page, timeout=60, headers=None, keep=False, binary=None,
                 keep_window_state=False):
        """Loads `page` in a fresh application (the e2e binary unless `binary` is given), waits
        until it reports "__done__" and returns {scenario name: result}. The application is ended
        afterwards unless `keep` is set, in which case (results, app) is returned."""
        app = self.launch(page, headers=headers, binary=binary,
                          keep_window_state=keep_window_state)
        try:
            app.wait_window()
            posted = self.results.wait_for(
                lambda got: any(r.get("name") == "__done__" for r in got), timeout)
        except BaseException:
            if app.window:
                try:
                    app.screenshot(f"failed-{Path(page).stem}")
                except Exception:  # a screenshot must not hide the real failure
                    pass
            app.kill()
            raise
        results = {r["name"]: r for r in posted if r.get("name") != "__done__"}
        if keep:
            return results, app
        app.kill()
        return results

    def sanitizer_reports(self):
        """The standard error of each program of this session that holds a sanitizer report
        (sanitizer builds only; such a report ends the program, which a test may not notice)."""
        marks = ("ERROR: AddressSanitizer", "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer")
        texts = (app.stderr() for app in self.apps)
        return [text for text in texts if any(mark in text for mark in marks)]

    def close(self):
        for app in self.apps:
            app.kill()
        for server in self._servers:
            server.shutdown()
            server.server_close()
        if self._wm is not None:
            self._wm.terminate()
            try:
                self._wm.wait(10)
            except subprocess.TimeoutExpired:
                self._wm.kill()
        if self._xvfb is not None:
            self._xvfb.terminate()
            try:
                self._xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self._xvfb.kill()
        shutil.rmtree(self.tmp, ignore_errors=True)


def process_tree(pid):
    """pid and every process below it (the web and network processes of an application)."""
    children = {}
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(stat.parent.name))
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo.extend(children.get(current, []))
    return found


def smaps_kib(pid, field):
    """A field of /proc/<pid>/smaps_rollup (Rss, Pss, Private_Dirty, ...) in KiB; 0 when the
    process is gone."""
    try:
        for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
            if line.startswith(field + ":"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def tree_uss_kib(pid):
    """Unique set size (private clean + private dirty) of a process tree, in KiB."""
    return sum(smaps_kib(p, "Private_Clean") + smaps_kib(p, "Private_Dirty")
               for p in process_tree(pid))


CLOCK_TICKS = 100  # USER_HZ on Linux


def tree_cpu_seconds_by_kind(pid):
    """User + system CPU time so far of each process of a tree: {"ui"|"web"|"network": seconds}."""
    seconds = {}
    for p in process_tree(pid):
        try:
            kind = process_kind(p)
            fields = Path(f"/proc/{p}/stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        seconds[kind] = seconds.get(kind, 0) + (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    return seconds


def process_kind(p):
    """"web", "network" or "ui" for a process of an application's tree."""
    command = Path(f"/proc/{p}/cmdline").read_text()
    return "web" if "WebProcess" in command else "network" if "NetworkProcess" in command else "ui"


def tree_threads(pid):
    """Every live thread of a process tree: {tid: (kind, CPU seconds from the scheduler's
    nanosecond clock, wake-ups = voluntary + involuntary context switches)}, kind being "ui",
    "web" or "network"."""
    threads = {}
    for p in process_tree(pid):
        try:
            kind = process_kind(p)
            tasks = list(Path(f"/proc/{p}/task").iterdir())
        except OSError:
            continue
        for task in tasks:
            try:
                cpu = int((task / "schedstat").read_text().split()[0]) / 1e9
                switches = sum(int(line.split()[1])
                               for line in (task / "status").read_text().splitlines()
                               if "ctxt_switches:" in line)
            except (OSError, IndexError, ValueError):
                continue  # the thread ended meanwhile
            threads[int(task.name)] = (kind, cpu, switches)
    return threads


def thread_growth_by_kind(before, after):
    """What the threads of `after` (tree_threads) used since `before`, summed per process kind:
    {kind: (CPU seconds, wake-ups)}. A thread that ended between the two is not counted; one that
    started is counted from zero."""
    totals = {}
    for tid, (kind, cpu, switches) in after.items():
        _, cpu0, switches0 = before.get(tid, (kind, 0.0, 0))
        total_cpu, total_switches = totals.get(kind, (0.0, 0))
        totals[kind] = (total_cpu + cpu - cpu0, total_switches + switches - switches0)
    return totals


def tree_cpu_seconds(pid):
    """User + system CPU time of a process tree so far."""
    return sum(tree_cpu_seconds_by_kind(pid).values())


_session = None


def session():
    """The test file's shared Session, started on first use and closed at exit."""
    global _session
    if _session is None:
        _session = Session()
    return _session


def main():
    """Reads the options CTest passes (--binary, --badurl-binary, --artifacts), then runs the
    file's unittest cases."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--binary")
    parser.add_argument("--badurl-binary")
    parser.add_argument("--artifacts")
    known, rest = parser.parse_known_args()
    OPTIONS.binary = known.binary or os.environ.get("LUMEX_E2E_BINARY")
    OPTIONS.badurl_binary = known.badurl_binary or os.environ.get("LUMEX_E2E_BADURL_BINARY")
    OPTIONS.artifacts = known.artifacts
    if not OPTIONS.binary:
        sys.exit("harness: --binary <path to lumex> is required")
    reports = []
    try:
        program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
        if _session is not None:
            reports = _session.sanitizer_reports()
    finally:
        if _session is not None:
            _session.close()
    for text in reports:
        print(f"sanitizer report:\n{text}", file=sys.stderr)
    sys.exit(0 if program.result.wasSuccessful() and not reports else 1)
