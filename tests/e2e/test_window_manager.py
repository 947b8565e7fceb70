"""Behaviour that needs a window manager (openbox on the virtual display): full screen gives the
page the whole screen without the menu bar, keys the page leaves alone never minimise, a double
click on a drag region maximises and restores, and the window manager's close button lets the
page's beforeunload ask as Ctrl+W does."""

import time
import unittest

import harness
from harness import session


def sizes(s, count, timeout=20):
    got = s.results.wait_for(lambda got: sum(r.get("name") == "size" for r in got) >= count,
                             timeout)
    return [r for r in got if r.get("name") == "size"]


def posted(s, name, count=1, timeout=20):
    """The results named `name`, once `count` of them have arrived."""
    got = s.results.wait_for(lambda got: sum(r.get("name") == name for r in got) >= count,
                             timeout)
    return [r for r in got if r.get("name") == name]


def wait_state(s, predicate, after=0, timeout=20):
    """The first "state" result past the first `after` ones that satisfies predicate."""
    def found(got):
        return [r for r in got if r.get("name") == "state"][after:]
    got = s.results.wait_for(lambda got: any(predicate(r) for r in found(got)), timeout)
    states = found(got)
    index = next(i for i, r in enumerate(states) if predicate(r))
    return states[index], after + index + 1


def wait_dialog(app, timeout=15):
    """The X id of a second visible window titled like the main one (a page's dialog)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        visible = app.session.xdotool("search", "--onlyvisible", "--name",
                                      f"^{harness.WINDOW_TITLE}$", check=False).split()
        others = [i for i in visible if i != app.window]
        if others:
            return others[0]
        time.sleep(0.2)
    raise AssertionError("no dialog titled like the window appeared")


def answer_dialog(app, key):
    dialog = wait_dialog(app)
    app.session.xdotool("windowfocus", "--sync", dialog, check=False)
    app.session.xdotool("key", key)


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

    def test_double_click_on_a_drag_region_maximises_and_a_second_restores(self):
        s = session()
        app = s.launch("drag_region.html")
        try:
            app.wait_window()
            first, seen = wait_state(s, lambda r: True)
            self.assertFalse(first["maximized"])
            # The drag-region script calls internal_toggle_maximize with no arguments.
            app.click(400, 300, repeat=2)
            # The state flips before the viewport grows, so a report may say "maximised" at the
            # size before: wait for a larger one.
            maximized, seen = wait_state(
                s, lambda r: r["maximized"] and r["width"] > first["width"], seen)
            self.assertGreater(maximized["width"], first["width"])
            time.sleep(1)  # past the double-click time: a new double click, not clicks 3 and 4
            app.click(400, 300, repeat=2)
            # The state flips before the viewport shrinks back, so a report may say "not
            # maximised" at the maximised size: wait for the size the window had before.
            restored, _ = wait_state(
                s, lambda r: not r["maximized"] and r["width"] < maximized["width"], seen)
            self.assertEqual((restored["width"], restored["height"]),
                             (first["width"], first["height"]))
            # The page's own listener never saw a first press, and saw both second ones.
            posted(s, "page_press", 2)
            time.sleep(0.5)
            self.assertEqual([r["detail"] for r in s.results.posted
                              if r.get("name") == "page_press"], [2, 2])
        finally:
            app.kill()

    def test_close_button_asks_the_page_and_staying_keeps_the_window(self):
        s = session()
        app = s.launch("close_guard.html")
        try:
            app.wait_window()
            posted(s, "ready")
            app.click(300, 300)  # the engine asks only once the page has been used
            posted(s, "clicked")
            # Alt+F4 is openbox's close action: the request its close button sends.
            # Escape and Enter both stay: the safe choice is the default.
            for key in ("Escape", "Return"):
                app.key("alt+F4")
                answer_dialog(app, key)
                time.sleep(1.5)
                self.assertTrue(app.running(), key)
                self.assertEqual(len(app.window_ids()), 1, key)

            # The declined close stays declined: neither a reload nor the page's own
            # window.close(), each let through with Leave, ends the application.
            app.key("F5")
            answer_dialog(app, "alt+l")  # Leave
            posted(s, "ready", 2)
            app.click(300, 300)
            posted(s, "clicked", 2)
            app.key("c")
            posted(s, "closing_itself")
            answer_dialog(app, "alt+l")
            time.sleep(1.5)
            self.assertTrue(app.running())
            self.assertEqual(len(app.window_ids()), 1)
        finally:
            app.kill()

    def test_close_button_ends_with_status_0_after_leave_or_with_no_guard(self):
        s = session()
        for page in ("close_guard.html", "blank.html"):
            app = s.launch(page)
            try:
                app.wait_window()
                s.results.wait_request("/", 30)
                if page == "close_guard.html":
                    posted(s, "ready")
                    app.click(300, 300)
                    posted(s, "clicked")
                app.key("alt+F4")
                if page == "close_guard.html":
                    answer_dialog(app, "alt+l")  # Leave
                self.assertEqual(app.wait_exit(), 0, page)
            finally:
                app.kill()

if __name__ == "__main__":
    harness.main()
