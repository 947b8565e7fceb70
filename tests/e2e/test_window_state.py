"""The main window comes back as it was left: its size and place, maximised or in full screen,
also after the program was killed; a damaged state file, or one from a larger screen, gives the
configured size. Under openbox, as the window manager of a desktop would place it."""

import json
import time
import unittest

import harness
from harness import session


def wait_state(s, predicate, timeout=20):
    """The first "state" report of the page that satisfies predicate."""
    got = s.results.wait_for(
        lambda got: any(r.get("name") == "state" and predicate(r) for r in got), timeout)
    return next(r for r in got if r.get("name") == "state" and predicate(r))


def wait_saved(s, predicate, timeout=10):
    """The saved state once it satisfies predicate."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            saved = json.loads(s.window_state_file.read_text())
            if predicate(saved):
                return saved
        except (OSError, ValueError, KeyError, TypeError):
            saved = None
        if time.monotonic() > deadline:
            raise AssertionError(f"the saved window state is {saved!r}")
        time.sleep(0.2)


class WindowState(unittest.TestCase):
    def setUp(self):
        if not session().start_window_manager():
            self.skipTest("openbox is not installed")

    def test_size_and_place_come_back_after_the_program_was_killed(self):
        s = session()
        app = s.launch("window_state.html")
        try:
            app.wait_window()
            wait_state(s, lambda r: True)
            # Within the 1600x1000 screen with its frame, so that the window manager keeps the
            # place as it is.
            s.xdotool("windowsize", app.window, "1300", "800")
            s.xdotool("windowmove", app.window, "120", "80")
            wait_state(s, lambda r: r["width"] == 1300)
            wait_saved(s, lambda saved: saved["width"] == 1300 and saved.get("x") is not None)
            time.sleep(1)  # the move may settle after the resize
            left = app.geometry()
        finally:
            app.kill()  # SIGKILL: nothing is saved at the end
        app = s.launch("window_state.html", keep_window_state=True)
        try:
            app.wait_window()
            wait_state(s, lambda r: r["width"] == 1300)
            self.assertEqual(app.geometry(), left)
        finally:
            app.kill()

    def test_a_change_just_before_quitting_is_kept(self):
        s = session()
        app = s.launch("window_state.html")
        try:
            app.wait_window()
            wait_state(s, lambda r: True)
            wait_saved(s, lambda saved: saved["width"] == 1050)
            # Ctrl+Q goes to the page first, so the resize is seen before the quit, and well
            # within the half second the window waits before saving.
            s.xdotool("windowsize", app.window, "1200", "760")
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0)
        finally:
            app.kill()
        self.assertEqual(json.loads(s.window_state_file.read_text())["width"], 1200)

    def test_maximised_and_full_screen_come_back_and_return_to_the_size_before(self):
        s = session()
        for flag in ("maximized", "fullscreen"):
            with self.subTest(flag):
                app = s.launch("window_state.html")
                try:
                    app.wait_window()
                    normal = wait_state(s, lambda r: True)
                    if flag == "maximized":
                        app.click(400, 300, repeat=2)  # a double click on the drag region
                    else:
                        app.key("F11")
                    wait_state(s, lambda r: r[flag] and r["width"] > normal["width"])
                    wait_saved(s, lambda saved: saved[flag])
                finally:
                    app.kill()
                app = s.launch("window_state.html", keep_window_state=True)
                try:
                    app.wait_window()
                    wait_state(s, lambda r: r[flag] and r["width"] > normal["width"])
                    # Leaving the state gives the size the window had before it.
                    time.sleep(1)
                    if flag == "maximized":
                        app.click(400, 300, repeat=2)
                    else:
                        app.key("F11")
                    back = wait_state(s, lambda r: not r[flag] and r["width"] < 1600)
                    self.assertEqual((back["width"], back["height"]),
                                     (normal["width"], normal["height"]))
                finally:
                    app.kill()

    def test_a_damaged_or_unfitting_state_file_gives_the_configured_size(self):
        s = session()
        for text in ('{"width": 1400, "height"', "[]",
                     '{"width": -5, "height": 900}',
                     # Saved on a screen larger than this one's 1600x1000.
                     '{"width": 2400, "height": 1400, "x": 0, "y": 0}'):
            with self.subTest(text):
                s.window_state_file.parent.mkdir(parents=True, exist_ok=True)
                s.window_state_file.write_text(text)
                results, app = s.run_page("window.html", keep=True, keep_window_state=True)
                try:
                    self.assertEqual(results["content"]["value"], {"width": 1050, "height": 680})
                    # The file is written anew with what the window is now.
                    wait_saved(s, lambda saved: saved["width"] == 1050)
                    self.assertTrue(app.running())
                finally:
                    app.kill()


if __name__ == "__main__":
    harness.main()
