#!/usr/bin/env python3
"""Smoke check of the release build as shipped, under Xvfb or under a headless Wayland compositor
(weston): the window appears with its title PAVIN.APP and its app id app.lumex, a page is drawn
(with no network the shipped address cannot load, and lumex's own failed-load page is what a user
then sees), a second start hands over to the running program through the session bus and ends
with status 0, and quitting ends the first with status 0. A screenshot of what a user sees goes to
the artifacts folder.

    tests/e2e/smoke_release.py [--x11] --binary build/release/lumex --artifacts build/e2e/artifacts
    tests/e2e/smoke_release.py --wayland --binary build/release/lumex --artifacts build/e2e/artifacts

Under X the title and window class are read from the window and Ctrl+Q quits. Under Wayland no
client can ask the compositor about another's window, so the title and app id are read from the
requests the program itself sent (WAYLAND_DEBUG), the picture from weston's screenshooter, and the
Quit item is activated through the accessibility tree, as a screen reader would.
"""

import os
import re
import shutil
import subprocess
import sys
import time
import unittest
from pathlib import Path

import atspi
import harness
from harness import session

APP_ID = "app.lumex"
WAYLAND = "--wayland" in sys.argv
for flag in ("--wayland", "--x11"):
    if flag in sys.argv:
        sys.argv.remove(flag)


def wait_until(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} within {timeout} s")
        time.sleep(0.2)


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True,
                          timeout=60).stdout.strip()


def page_colours(png, box=None):
    """How many distinct colours the page area of a window's picture holds: the window's box
    (the whole picture by default) without its top 100 pixels (title and menu bar) and its
    margins. A web view that drew nothing is one colour; any page, lumex's own included, has
    text."""
    if box is None:
        width, height = (int(v) for v in run("identify", "-format", "%w %h", str(png)).split())
        box = (width, height, 0, 0)
    width, height, x, y = box
    inner = f"{width * 7 // 10}x{max(1, height - 130)}+{x + width * 15 // 100}+{y + 100}"
    return int(run("convert", str(png), "-crop", inner, "+repage", "-format", "%k", "info:"))


def changed_box(before, after):
    """(width, height, x, y) of the region where two pictures of the output differ."""
    box = run("convert", str(before), str(after), "-compose", "difference", "-composite",
              "-threshold", "0", "-format", "%@", "info:")
    width, height, x, y = (int(v) for v in re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", box).groups())
    return width, height, x, y


class Weston:
    """A headless weston with its desktop shell, on a socket of its own in the session's runtime
    folder."""

    SOCKET = "wayland-lumex"

    def __init__(self, env):
        self.env = env
        self.runtime = Path(env["XDG_RUNTIME_DIR"])
        self.log = open(self.runtime.parent / "weston.log", "wb")
        self.proc = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman",
             "--width=1280", "--height=800", f"--socket={self.SOCKET}", "--idle-time=0",
             "--debug"], env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
            start_new_session=True)
        wait_until(lambda: (self.runtime / self.SOCKET).exists() or self.proc.poll() is not None,
                   30, "no weston socket")
        if self.proc.poll() is not None:
            raise RuntimeError(f"weston ended at start:\n{self.log_text()}")

    def log_text(self):
        self.log.flush()
        return (self.runtime.parent / "weston.log").read_text("utf-8", "replace")

    def client_env(self, env):
        env = {k: v for k, v in env.items() if k != "DISPLAY"}
        env.update(WAYLAND_DISPLAY=self.SOCKET, GDK_BACKEND="wayland")
        return env

    def screenshot(self, env, path):
        """Saves the output as `path` (weston-screenshooter writes into its working folder)."""
        folder = self.runtime.parent / "shots"
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir()
        subprocess.run(["weston-screenshooter"], env=env, cwd=folder, check=True, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shot = next(folder.glob("*.png"))
        shutil.move(shot, path)
        return path

    def settled_screenshot(self, env, path, timeout=15):
        """A screenshot of the output once two in a row are the same."""
        before = self.screenshot(env, path.with_suffix(".before.png"))
        deadline = time.monotonic() + timeout
        while True:
            time.sleep(0.3)
            self.screenshot(env, path)
            same = subprocess.run(["compare", "-metric", "AE", str(before), str(path), "null:"],
                                  capture_output=True, text=True, timeout=60)
            if same.returncode == 0 or time.monotonic() > deadline:
                return path
            shutil.copy(path, before)

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(10)
        self.log.close()


class ReleaseSmoke(unittest.TestCase):
    def setUp(self):
        if not atspi.available():
            self.fail("at-spi2-core, dbus-daemon or gdbus is not installed (scripts/setup)")
        self.s = session()
        self.saved = dict(self.s.env)
        # A session bus of the run's own: the second start hands over on it, and under Wayland
        # the accessibility tree on it quits the program.
        self.bus = atspi.AccessibilityBus(self.saved)
        self.addCleanup(self.bus.close)
        self.env = self.bus.env()
        if WAYLAND:
            self.weston = Weston(self.env)
            self.addCleanup(self.weston.close)
            self.env = self.weston.client_env(self.env)
        self.addCleanup(self.restore_env)

    def restore_env(self):
        self.s.env.clear()
        self.s.env.update(self.saved)

    def launch(self, extra=None):
        self.s.env.clear()
        self.s.env.update(self.env, **(extra or {}))
        app = self.s.launch(name="lumex-release", binary=harness.OPTIONS.binary)
        self.addCleanup(app.kill)
        return app

    def start_again(self):
        """A second start with the same environment: (exit status, standard error)."""
        done = subprocess.run([harness.OPTIONS.binary], env=self.env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
        return done.returncode, done.stderr.decode("utf-8", "replace")

    def assert_page_drawn(self, shot, box=None):
        self.assertGreater(page_colours(shot, box), 16, (shot, box))

    def test_window_page_second_start_and_quit(self):
        if WAYLAND:
            self.wayland_run()
        else:
            self.x11_run()

    def x11_run(self):
        app = self.launch()
        app.wait_window(timeout=60)
        self.assertEqual(app.title(), harness.WINDOW_TITLE)
        wm_class = subprocess.run(["xprop", "-id", app.window, "WM_CLASS"], env=self.env,
                                  capture_output=True, text=True, check=True, timeout=30).stdout
        self.assertEqual(re.findall(r'"([^"]*)"', wm_class), [APP_ID, APP_ID])
        # Let the load of the shipped address succeed or fail before the picture is taken.
        time.sleep(5)
        self.assertTrue(app.running(), app.stderr())
        self.assert_page_drawn(app.screenshot("release-smoke"))
        self.assertEqual(self.start_again(), (0, ""))
        self.assertEqual(app.window_ids(), [app.window])
        app.key("ctrl+q")
        self.assertEqual(app.wait_exit(), 0, app.stderr())

    def wayland_run(self):
        # The desktop before the window, once its shell has faded it in, to find the window
        # by what changed.
        empty = self.weston.settled_screenshot(self.env, self.s.tmp / "desktop.png")
        # The program's own requests to the compositor, written to its standard error.
        app = self.launch({"WAYLAND_DEBUG": "client"})
        requests = {"title": re.compile(r"xdg_toplevel@\d+\.set_title\(\"([^\"]*)\"\)"),
                    "app id": re.compile(r"xdg_toplevel@\d+\.set_app_id\(\"([^\"]*)\"\)")}

        def sent(name):
            return requests[name].findall(app.stderr())

        wait_until(lambda: sent("title") or not app.running(), 60, "no window")
        self.assertTrue(app.running(), app.stderr()[-4000:])
        wait_until(lambda: sent("app id"), 10, "no app id")
        self.assertEqual(sent("title")[-1], harness.WINDOW_TITLE)
        self.assertEqual(sent("app id")[-1], APP_ID)
        time.sleep(5)
        self.assertTrue(app.running(), self.weston.log_text())
        shot = self.s.artifacts / "release-smoke-wayland.png"
        self.weston.screenshot(self.env, shot)
        self.assert_page_drawn(shot, changed_box(empty, shot))

        self.assertEqual(self.start_again(), (0, ""))
        self.assertTrue(app.running())

        apps = {self.bus.name(root): root for root in self.bus.applications()}
        self.assertIn("PAVIN", apps)
        tree = self.bus.walk_nodes(apps["PAVIN"])
        frames = [name for role, name, _ in tree if role == "frame"]
        self.assertEqual(frames, [harness.WINDOW_TITLE])
        quit_item = next(node for role, name, node in tree
                         if role == "menu item" and name == "Quit PAVIN")
        self.bus.press(quit_item)
        self.assertEqual(app.wait_exit(), 0, app.stderr()[-4000:])


if __name__ == "__main__":
    harness.main()
