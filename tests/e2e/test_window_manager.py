"""Behaviour that needs a window manager (openbox on the virtual display): full screen gives the
page the whole screen without the menu bar, and keys the page leaves alone never minimise."""

import time
import unittest

import harness
from harness import session


def sizes(s, count, timeout=20):
    got = s.results.wait_for(lambda got: sum(r.get("name") == "size" for r in got) >= count,
                             timeout)
    return [r for r in got if r.get("name") == "size"]


def settled_size(s, timeout=20):
    """The last reported viewport once no resize came for a second."""
    deadline = time.monotonic() + timeout
    count = len(sizes(s, 1))
    while time.monotonic() < deadline:
        time.sleep(1)
        now = len(sizes(s, 1))
        if now == count:
            break
        count = now
    return sizes(s, 1)[-1]


class WithWindowManager(unittest.TestCase):
    def setUp(self):
        if not session().start_window_manager():
            self.skipTest("openbox is not installed")

    def test_full_screen_hides_the_menu_bar_and_brings_it_back(self):
        s = session()
        app = s.launch("fullscreen.html")
        try:
            app.wait_window()
            before = settled_size(s)
            self.assertLess(before["height"], before["screen"])
            app.key("F11")
            full = settled_size(s)
            # The whole screen is the page's: no menu bar above it.
            self.assertEqual(full["height"], full["screen"])
            app.screenshot("full-screen", whole_screen=True)
            app.key("F11")
            after = settled_size(s)
            self.assertEqual(after["height"], before["height"])
        finally:
            app.kill()

    def test_ctrl_h_and_ctrl_m_leave_the_window_on_screen(self):
        s = session()
        app = s.launch("fullscreen.html")
        try:
            app.wait_window()
            sizes(s, 1)
            app.key("ctrl+h")
            app.key("ctrl+m")
            time.sleep(1.5)
            visible = s.xdotool("search", "--onlyvisible", "--name", f"^{harness.WINDOW_TITLE}$",
                                check=False).split()
            self.assertEqual(visible, [app.window])
            self.assertTrue(app.running())
        finally:
            app.kill()


if __name__ == "__main__":
    harness.main()
