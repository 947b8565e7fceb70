"""The application beside other programs and processes: a second start hands over to the running
one, and a page whose web or network process is killed comes back."""

import contextlib
import os
import signal
import subprocess
import time
import unittest
from pathlib import Path

import harness
from dbus_standin import FileManagerStandIn
from harness import session

GREETING = "Hello, again! You've been greeted from Linux!"


def helpers(app, kind):
    """The engine's helper processes of `kind` ("WebProcess" or "NetworkProcess") below the
    application, by the program they run."""
    found = []
    for pid in harness.process_tree(app.proc.pid)[1:]:
        try:
            program = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[0]
        except OSError:
            continue
        if program.endswith(b"WebKit" + kind.encode()):
            found.append(pid)
    return found


def kill_helpers(app, kind):
    pids = helpers(app, kind)
    if not pids:
        raise AssertionError(f"no {kind} below the application")
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return pids


def loads(s, count, timeout=40):
    """The results of each complete load of lifecycle.html, once `count` loads have reported."""
    got = s.results.wait_for(lambda got: sum(r.get("name") == "__done__" for r in got) >= count,
                             timeout)
    runs, current = [], {}
    for result in got:
        if result.get("name") == "__done__":
            runs.append(current)
            current = {}
        else:
            current[result["name"]] = result
    return runs


@contextlib.contextmanager
def lifecycle_page(s=None):
    """A session (`s` or a new one) and the application showing lifecycle.html, after its first
    complete load."""
    s = s or session()
    app = s.launch("lifecycle.html")
    try:
        app.wait_window()
        first = loads(s, 1)[0]
        yield s, app, first
    finally:
        app.kill()


def killed_and_back(s, app, count):
    """Kills the page's web process and gives the results of the load that follows, the
    `count`th."""
    kill_helpers(app, "WebProcess")
    return loads(s, count)[count - 1]


def done_count(s):
    return sum(r.get("name") == "__done__" for r in s.results.posted)


def page_requests(s):
    return sum(r["method"] == "GET" and r["path"] == "/" for r in s.results.requests)


class DeadWebProcess(unittest.TestCase):
    def assert_page_works(self, run):
        self.assertEqual(run["beat"].get("value"), "ping", run)
        self.assertEqual(run["greet"].get("value"), GREETING, run)

    def test_killed_once_the_page_comes_back_with_heartbeat_and_greet(self):
        with lifecycle_page() as (s, app, first):
            self.assert_page_works(first)
            self.assert_page_works(killed_and_back(s, app, 2))
            self.assertTrue(app.running())

    def test_the_third_end_within_a_minute_waits_for_reload(self):
        with lifecycle_page() as (s, app, _):
            for count in (2, 3):
                killed_and_back(s, app, count)
            kill_helpers(app, "WebProcess")
            # The window shows its own page and loads nothing by itself.
            requests = page_requests(s)
            time.sleep(5)
            app.screenshot("page-stopped")
            self.assertEqual((done_count(s), page_requests(s)), (3, requests))
            # Reload by its key brings the application back.
            app.key("F5")
            self.assert_page_works(loads(s, 4)[3])
            # A fourth end in the same minute waits again; Enter chooses the page's Reload button.
            kill_helpers(app, "WebProcess")
            time.sleep(3)
            self.assertEqual(done_count(s), 4)
            app.key("Return")
            self.assert_page_works(loads(s, 5)[4])
            # While the window waits, the dead page's close subscription is gone: Ctrl+W closes.
            kill_helpers(app, "WebProcess")
            time.sleep(3)
            app.key("ctrl+w")
            self.assertEqual(app.wait_exit(), 0)
            self.assertNotIn("close_requested", [r.get("name") for r in s.results.posted])

    def test_ctrl_q_right_after_the_page_dies_quits(self):
        with lifecycle_page() as (s, app, _):
            dead = kill_helpers(app, "WebProcess")
            # Once the window has seen the end (it starts a process for its own page), the key
            # cannot have gone to the dead process.
            wait_until(lambda: set(helpers(app, "WebProcess")) - set(dead))
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0)


class DeadNetworkProcess(unittest.TestCase):
    def test_the_next_reload_works(self):
        with lifecycle_page() as (s, app, _):
            kill_helpers(app, "NetworkProcess")
            time.sleep(1)
            app.key("F5")
            run = loads(s, 2)[1]
            self.assertEqual(run["greet"].get("value"), GREETING, run)
            self.assertTrue(helpers(app, "NetworkProcess"))


    def test_killed_under_a_writing_page_storage_works_again_and_keeps_what_it_said(self):
        s = session()
        app = s.launch("storage_writer.html")
        try:
            app.wait_window()
            first = reported(s, "loaded")
            reported(s, "written", lambda r: r["run"] == first["run"] and r["indexed"] >= 20)
            kill_helpers(app, "NetworkProcess")
            # The window loads the page again by itself, and its storage works there.
            second = reported(s, "loaded", lambda r: r["run"] != first["run"], timeout=15)
            self.assertNotIn("error", second)
            written = reported(s, "written",
                               lambda r: r["run"] == second["run"] and r["indexed"] >= 25)
            self.assertEqual(written["errors"], [])
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0)
            told = [r for r in s.results.posted
                    if r.get("name") == "written" and r["run"] == second["run"]][-1]
        finally:
            app.kill()
        # Everything that load was told it had written is there at the next start.
        app = s.launch("storage_writer.html")
        try:
            app.wait_window()
            kept = reported(s, "loaded")
            self.assertGreaterEqual(kept["local"].get(second["run"], 0), told["local"], kept)
            self.assertGreaterEqual(kept["indexed"].get(second["run"], 0), told["indexed"], kept)
        finally:
            app.kill()


def reported(s, name, condition=lambda r: True, timeout=30):
    """The first result called `name` that meets `condition`."""
    got = s.results.wait_for(
        lambda got: any(r.get("name") == name and condition(r) for r in got), timeout)
    return next(r for r in got if r.get("name") == name and condition(r))


class SecondStart(unittest.TestCase):
    def start_again(self, env):
        """Starts the program once more and returns (exit status, standard error)."""
        done = subprocess.run([harness.OPTIONS.binary], env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
        return done.returncode, done.stderr.decode("utf-8", "replace")

    def test_without_a_session_bus_a_second_start_ends_with_a_message(self):
        with lifecycle_page() as (s, app, _):
            without_display = {k: v for k, v in s.env.items() if k != "DISPLAY"}
            for env in (s.env, without_display):
                status, stderr = self.start_again(env)
                self.assertEqual(status, 0, stderr)
                self.assertIn(f"PAVIN is already running (process {app.proc.pid})", stderr)
                self.assertIn("there is no session bus", stderr)
            # The first keeps its one window and its page.
            self.assertTrue(app.running())
            self.assertEqual(app.window_ids(), [app.window])
            self.assertEqual(done_count(s), 1)

    def with_session_bus(self, then):
        """Runs `then(s, app)` with a window manager, a session bus and the application on it."""
        s = session()
        if not s.start_window_manager():
            self.skipTest("openbox is not installed")
        bus = FileManagerStandIn()
        saved = dict(s.env)
        s.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        try:
            with lifecycle_page(s) as (_, app, _):
                then(s, app)
        finally:
            s.env.clear()
            s.env.update(saved)
            bus.close()

    def test_with_a_session_bus_a_second_start_brings_the_window_forward(self):
        self.with_session_bus(self.bring_forward_twice)

    def test_a_second_start_hands_its_startup_token_to_the_window(self):
        """The token of the desktop's launch (X11 startup notification, or the Wayland activation
        token) reaches the running window, which shows it to the window manager."""
        def hand_tokens(s, app):
            for variable, token in (("DESKTOP_STARTUP_ID", "lumex-e2e-startup-1"),
                                    ("XDG_ACTIVATION_TOKEN", "lumex-e2e-activation-2")):
                status, stderr = self.start_again({**s.env, variable: token})
                self.assertEqual((status, stderr), (0, ""))
                wait_until(lambda: f'"{token}"' in window_property(s, app.window,
                                                                  "_NET_STARTUP_ID"))
        self.with_session_bus(hand_tokens)

    def bring_forward_twice(self, s, app):
        """A second start, with and without a display, brings the minimised window forward."""
        without_display = {k: v for k, v in s.env.items() if k != "DISPLAY"}
        for env in (s.env, without_display):
            # The window manager hides it in its own time: xdotool's --sync does not wait.
            s.xdotool("windowminimize", app.window)
            wait_until(lambda: "_NET_WM_STATE_HIDDEN" in window_state(s, app.window))
            status, stderr = self.start_again(env)
            self.assertEqual((status, stderr), (0, ""))
            wait_until(lambda: "_NET_WM_STATE_HIDDEN" not in window_state(s, app.window) and
                       s.xdotool("getactivewindow", check=False) == app.window)
        self.assertEqual(app.window_ids(), [app.window])
        self.assertEqual(done_count(s), 1)


def window_property(s, window, name):
    return subprocess.run(["xprop", "-id", window, name], env=s.env,
                          capture_output=True, text=True, timeout=30).stdout


def window_state(s, window):
    return window_property(s, window, "_NET_WM_STATE")


def wait_until(condition, timeout=15):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("the condition did not hold in time")
        time.sleep(0.05)


if __name__ == "__main__":
    harness.main()
