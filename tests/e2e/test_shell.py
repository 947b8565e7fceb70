"""The window shell around the page: media without a gesture, the editing actions of the menu,
the About panel and the Close Window item, and what a screen reader hears of the application."""

import os
import time
import unittest

import atspi
import harness
from harness import session


def wait_posted(name, predicate=lambda r: True, timeout=15):
    """The latest result called `name` that satisfies predicate."""
    def found(posted):
        return [r for r in posted if r.get("name") == name and predicate(r)]
    return found(session().results.wait_for(lambda got: bool(found(got)), timeout))[-1]


def menu_keys(app, *keys):
    """Types keys into the menu bar one at a time, as a person would: a key sent before the menu
    it opens is on screen goes nowhere."""
    for key in keys:
        app.key(key)
        time.sleep(0.3)


class Shell(unittest.TestCase):
    def setUp(self):
        self.app = session().launch("shell.html")
        self.app.wait_window()
        wait_posted("focused", timeout=30)

    def tearDown(self):
        self.app.kill()

    def test_media_plays_without_a_user_gesture(self):
        self.assertEqual(wait_posted("autoplay")["value"], "played")

    def test_editing_shortcuts_act_on_the_focused_page(self):
        app = self.app
        app.key("ctrl+a", "ctrl+x")  # Select All, then Cut
        wait_posted("text", lambda r: r["value"] == "")
        app.key("ctrl+v")  # Paste
        wait_posted("text", lambda r: r["value"] == "hello lumex")
        app.key("ctrl+z")  # Undo the paste
        wait_posted("text", lambda r: r["value"] == "")
        app.key("shift+ctrl+z")  # Redo it
        wait_posted("text", lambda r: r["value"] == "hello lumex")

    def test_about_item_opens_the_about_panel(self):
        app = self.app
        menu_keys(app, "F10", "Down", "Return")  # first menu, first item: About
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            about = session().xdotool("search", "--name", "^About PAVIN$", check=False)
            if about:
                break
            time.sleep(0.1)
        self.assertTrue(about, "no About panel")
        app.screenshot("about", whole_screen=True)
        self.assertTrue(app.running())

    def test_close_window_item_of_the_file_menu_ends_with_status_0(self):
        app = self.app
        menu_keys(app, "F10", "Right", "Down", "Return")  # File > Close Window
        self.assertEqual(app.wait_exit(), 0)


class Accessibility(unittest.TestCase):
    def test_screen_readers_hear_pavin_and_a_name_for_every_button(self):
        if not atspi.available():
            self.skipTest("at-spi2-core, dbus-daemon or gdbus is not installed")
        s = session()
        saved = dict(s.env)
        bus = atspi.AccessibilityBus(saved)
        s.env.clear()
        s.env.update(bus.env())
        app = None
        try:
            # Finished downloads leave rows in the notice bar, each with its close button.
            for name in ("notes.txt", "data.bin"):
                s.routes[f"/files/{name}"] = (200, {"Content-Type": "application/octet-stream"},
                                              b"bytes")
            app = s.launch("downloads.html")
            app.wait_window()
            s.results.wait_for(lambda got: any(r.get("name") == "still_here" for r in got), 60)
            apps = {bus.name(root): root for root in bus.applications()}
            # Announced by the name its desktop entry shows, never by its identifier.
            self.assertIn("PAVIN", apps)
            self.assertNotIn("app.lumex", apps)
            tree = bus.walk(apps["PAVIN"], skip_hidden={"push button"})
            items = [name for role, name, parent in tree
                     if role == "menu item" and parent == "PAVIN"]
            self.assertEqual(items, ["About PAVIN", "Hide PAVIN", "Quit PAVIN"])
            buttons = [name for role, name, _ in tree if role == "push button"]
            self.assertIn("Close the notice", buttons, tree)
            self.assertNotIn("", buttons, tree)
        finally:
            if app is not None:
                app.kill()
            s.env.clear()
            s.env.update(saved)
            bus.close()
        self.assertFalse(os.path.exists("/.flatpak-info"))


if __name__ == "__main__":
    harness.main()
