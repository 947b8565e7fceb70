"""Images, menus and resources from a page: an image round-trips its bytes and size, a page-built
menu replaces the menu bar and its items reach the page's channel in order when clicked or typed,
a popup shows and an item is chosen, the default menu is put back, and a close request reaches an
Any listener while the window still closes. With a window manager: the page-built menu's
accelerators act from the hidden bar in full screen, after the page has declined the key."""

import time
import unittest

import harness
from harness import session


def by_name(posted):
    return {r["name"]: r for r in posted if "name" in r}


def settled_size(s, timeout=20):
    """The last viewport the page reported once no resize came for a second."""
    def sizes():
        got = s.results.wait_for(lambda got: any(r.get("name") == "size" for r in got), timeout)
        return [r for r in got if r.get("name") == "size"]
    deadline = time.monotonic() + timeout
    count = len(sizes())
    while time.monotonic() < deadline:
        time.sleep(1)
        if len(sizes()) == count:
            break
        count = len(sizes())
    return sizes()[-1]


def wait_result(s, name, timeout=60):
    posted = s.results.wait_for(lambda got: any(r.get("name") == name for r in got), timeout)
    return by_name(posted)[name]


class Menus(unittest.TestCase):
    def test_page_built_menus_images_and_close(self):
        s = session()
        app = s.launch("menus.html")
        try:
            app.wait_window()
            built = wait_result(s, "build_menu", 180)
            got = by_name(s.results.posted)
            self.assertEqual(got["image_roundtrip"]["value"],
                             {"same": True, "isBuffer": True, "size": {"width": 2, "height": 3}})
            self.assertIn("value", got["image_large"], got["image_large"])
            large = got["image_large"]["value"]
            self.assertEqual(large["length"], 1024 * 1024 * 4)
            print(f"\n1024x1024 image: new {large['made']:.0f} ms, rgba read back "
                  f"{large['read']:.0f} ms (raw bytes)")
            self.assertIn("from_bytes", got["from_bytes"]["value"])
            self.assertIn("PNG or ICO", got["from_bytes"]["value"])
            self.assertEqual(got["bad_length"]["value"],
                             "rgba holds 3 bytes, but a 1x1 image needs 4")
            closed = got["closed_twice"]["value"]
            self.assertIsNone(closed["first"])
            self.assertTrue(closed["second"].startswith("resource not found: "), closed)
            self.assertEqual(closed["second"], closed["size"])

            self.assertTrue(built["ok"], built)
            self.assertEqual(built["value"]["items"], [["test", "Submenu"], ["second", "Submenu"]])
            self.assertTrue(built["value"]["replaced"])
            time.sleep(1)
            app.screenshot("menus-page-menu-bar")

            # The accelerator, then a click on the check item in the opened "Test" menu.
            app.key("ctrl+shift+k")
            wait_result(s, "activated", 15)
            app.click(22, 12)  # the "Test" title at the left of the menu bar
            time.sleep(0.8)
            app.screenshot("menus-page-menu-open", whole_screen=True)
            app.click(40, 62)  # the second item of the opened menu, "Beta", under "Alpha"
            clicked = wait_result(s, "clicked", 30)
            self.assertEqual(clicked["value"], ["alpha", "beta"])
            # The check item (made unchecked) is already checked when its action runs.
            self.assertEqual(wait_result(s, "checked")["value"], {"inAction": True, "after": True})

            # The popup at (100, 80) in the web view: its first item sits just below that point.
            wait_result(s, "popup")
            time.sleep(0.8)
            app.screenshot("menus-popup", whole_screen=True)
            bar = self._menu_bar_height(app)
            app.click(100 + 30, bar + 80 + 14)
            chosen = wait_result(s, "popup_chosen", 30)
            self.assertEqual(chosen["value"], ["alpha", "beta", "pop-one"])

            self.assertIs(wait_result(s, "put_back")["value"], True)
            wait_result(s, "__done__")
            time.sleep(0.5)
            app.screenshot("menus-default-put-back")
            # The default menu is back: its Close Window accelerator closes the window, and the
            # close request reaches the page's Any listener on the way.
            app.key("ctrl+w")
            self.assertEqual(app.wait_exit(), 0)
            event = wait_result(s, "close_requested", 10)["event"]
            self.assertEqual(event["event"], "native://close-requested")
        finally:
            app.kill()

    @staticmethod
    def _menu_bar_height(app):
        _, _, _, height = app.geometry()
        return height - 680


class MenusInFullScreen(unittest.TestCase):
    """Needs a window manager (openbox) for full screen."""

    def setUp(self):
        if not session().start_window_manager():
            self.skipTest("openbox is not installed")

    def test_page_menu_accelerators_work_while_full_screen_hides_the_bar(self):
        s = session()
        app = s.launch("menus_fullscreen.html")
        try:
            app.wait_window()
            ready = wait_result(s, "ready", 60)
            self.assertNotIn("error", ready)
            before = settled_size(s)
            self.assertLess(before["height"], before["screen"])

            # F11 is the Linux key of the page menu's predefined Fullscreen item.
            app.key("F11")
            self.assertEqual(settled_size(s)["height"], before["screen"])

            # The page keeps Ctrl+J: its item does not act. Ctrl+K reaches the page's item from
            # the hidden bar.
            app.key("ctrl+j")
            wait_result(s, "kept_by_page", 15)
            app.key("ctrl+k")
            self.assertEqual(wait_result(s, "activated", 15)["id"], "knock")
            wait_result(s, "renamed", 15)
            time.sleep(1)
            self.assertEqual([r["id"] for r in s.results.posted if r.get("name") == "activated"],
                             ["knock"])
            # Drawn again after the rename, the bar stays hidden.
            self.assertEqual(settled_size(s)["height"], before["screen"])
            app.screenshot("menus-full-screen", whole_screen=True)

            app.key("F11")
            self.assertEqual(settled_size(s)["height"], before["height"])
        finally:
            app.kill()


if __name__ == "__main__":
    harness.main()
