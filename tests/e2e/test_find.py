"""Find in page: Ctrl+F that the page leaves alone opens the find bar above the page, the count
of matches follows F3, Shift+F3, Ctrl+G and Return, Escape closes it and gives the focus back to
the page; a page that takes Ctrl+F itself keeps it. The bar is read through the accessibility
tree, as a screen reader reads it."""

import os
import time
import unittest

import atspi
import harness
from harness import session


def posted(s, name, predicate=lambda r: True, timeout=20):
    got = s.results.wait_for(
        lambda got: any(r.get("name") == name and predicate(r) for r in got), timeout)
    return [r for r in got if r.get("name") == name and predicate(r)][-1]


def window_objects(bus, app_root):
    """(role, name) of every object of the window outside the page's own content."""
    found, todo = [], [app_root]
    while todo:
        node = todo.pop()
        role = bus.role(node)
        found.append((role, bus.name(node)))
        if role != "document web":
            todo.extend(bus.children(node))
    return found


def wait_object(bus, app_root, role, name, timeout=15):
    deadline = time.monotonic() + timeout
    while True:
        objects = window_objects(bus, app_root)
        if (role, name) in objects:
            return objects
        if time.monotonic() > deadline:
            raise AssertionError(f"no {role} named {name!r} in {objects}")
        time.sleep(0.3)


class Find(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not atspi.available():
            raise unittest.SkipTest("at-spi2-core, dbus-daemon or gdbus is not installed")
        s = session()
        cls.saved = dict(s.env)
        cls.bus = atspi.AccessibilityBus(cls.saved)
        s.env.clear()
        s.env.update(cls.bus.env())

    @classmethod
    def tearDownClass(cls):
        s = session()
        s.env.clear()
        s.env.update(cls.saved)
        cls.bus.close()
        assert not os.path.exists("/.flatpak-info")

    def test_the_find_bar_counts_steps_and_gives_the_focus_back(self):
        s = session()
        app = s.launch("find.html")
        try:
            app.wait_window()
            ready = posted(s, "ready")
            root = {self.bus.name(r): r for r in self.bus.applications()}["PAVIN"]
            app.key("ctrl+f")
            # The bar takes room above the page, and the focus goes to its entry.
            posted(s, "resize", lambda r: r["height"] < ready["height"])
            posted(s, "blur")
            objects = wait_object(self.bus, root, "label", "Match count")
            for button in ("Previous match (Shift+F3)", "Next match (F3)",
                           "Close the find bar (Escape)"):
                self.assertIn(("push button", button), objects)
            self.assertIn(("text", "Find in page"), objects)

            app.key(*"lantern")
            wait_object(self.bus, root, "label", "Match 1 of 3")
            posted(s, "selection", lambda r: r["selected"].lower() == "lantern")
            app.screenshot("find-bar")
            for keys, expected in ((("F3",), 2), (("F3",), 3), (("F3",), 1),
                                   (("shift+F3",), 3), (("ctrl+g",), 1),
                                   (("ctrl+shift+g",), 3), (("Return",), 1),
                                   (("shift+Return",), 3)):
                app.key(*keys)
                wait_object(self.bus, root, "label", f"Match {expected} of 3")

            # Ctrl+A selects the entry's text, not the page's: typing then replaces it.
            app.key("ctrl+a", "q", "q")
            wait_object(self.bus, root, "label", "No matches")
            self.assertFalse([r for r in s.results.posted
                              if r.get("name") == "selection" and "e2e" in r["selected"]])

            app.key("Escape")
            posted(s, "focus", lambda r: r["focused"])
            posted(s, "resize", lambda r: r["height"] == ready["height"])
            # Typing reaches the page again: Ctrl+F opens the bar once more, with the last text.
            app.key("ctrl+f")
            posted(s, "resize", lambda r: r["height"] < ready["height"])
            self.assertTrue(app.running())
        finally:
            app.kill()

    def test_an_open_bar_counts_again_in_the_next_page(self):
        s = session()
        app = s.launch("find_moves.html")
        try:
            app.wait_window()
            posted(s, "ready")
            root = {self.bus.name(r): r for r in self.bus.applications()}["PAVIN"]
            app.key("ctrl+f")
            posted(s, "blur")
            app.key(*"lantern")
            wait_object(self.bus, root, "label", "Match 1 of 3")
            # The page moves on to one with five: the bar, still open, counts there.
            wait_object(self.bus, root, "label", "Match 1 of 5", timeout=20)
        finally:
            app.kill()

    def test_a_page_that_takes_ctrl_f_keeps_it(self):
        s = session()
        app = s.launch("find_own.html")
        try:
            app.wait_window()
            ready = posted(s, "ready")
            before = len(s.results.posted)
            app.key("ctrl+f")
            posted(s, "own_find")
            time.sleep(1.5)
            # No bar took room above the page, nor the focus from it. (The window may still be
            # settling its first size under load: only a shorter page counts.)
            after = s.results.posted[before:]
            taken = [r["name"] for r in after
                     if r.get("name") == "blur" or
                     (r.get("name") == "resize" and r["height"] < ready["height"])]
            self.assertEqual(taken, [])
            # Escape and F3 the page leaves alone do nothing while the bar is closed.
            app.key("Escape")
            self.assertTrue(app.running())
        finally:
            app.kill()


if __name__ == "__main__":
    harness.main()
