"""The window as the user sees it: title, content size, theme, page load, closing and quitting, and
the fatal stop of a build whose application address does not parse."""

import time
import unittest

import harness
from harness import session


class Window(unittest.TestCase):
    def test_window_shows_the_page_at_its_configured_size(self):
        s = session()
        results, app = s.run_page("window.html", keep=True)
        try:
            self.assertEqual(app.title(), "PAVIN.APP")
            # The content area (the web view under the menu bar) is 1050x680 logical pixels: the
            # page measures it as its viewport; the X client area adds the menu bar on top.
            self.assertEqual(results["content"]["value"], {"width": 1050, "height": 680})
            _, _, width, height = app.geometry()
            self.assertEqual(width, 1050)
            self.assertGreater(height, 680)
            self.assertEqual(results["location"]["value"], harness.APP_ORIGIN + "/")
            self.assertIs(results["marker"]["value"], True)
            # A call down each transport of the back-end reaches the dispatcher and comes back.
            self.assertEqual(results["greet"]["value"],
                             "Hello, World! You've been greeted from Linux!")
            self.assertIn("used a bytes payload", results["greet_bytes"]["error"])
            self.assertTrue(any(r["path"] == "/" and r["port"] == harness.APP_PORT
                                for r in s.results.requests))
            # The page reports before its first frame reaches the screen; give it a moment so
            # the saved picture shows the page, not an empty web view.
            time.sleep(1.5)
            self.assertTrue(app.screenshot("window").stat().st_size > 0)
        finally:
            app.kill()

    def test_theme_answers_what_the_page_is_drawn_with(self):
        s = session()
        for forced, theme in ((None, "light"), ("Adwaita:dark", "dark")):
            saved = dict(s.env)
            s.env.pop("GTK_THEME", None)
            if forced:
                s.env["GTK_THEME"] = forced
            try:
                results = s.run_page("theme.html")
            finally:
                s.env.clear()
                s.env.update(saved)
            self.assertEqual(results["theme"]["value"], {"window": theme, "page": theme}, forced)

    def test_ctrl_w_closes_the_window_and_ends_with_status_0(self):
        app = session().launch("blank.html")
        app.wait_window()
        session().results.wait_request("/", 30)
        app.key("ctrl+w")
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(app.window_ids(), [])
        app.kill()

    def test_ctrl_q_quits_with_status_0(self):
        app = session().launch("blank.html")
        app.wait_window()
        session().results.wait_request("/", 30)
        app.key("ctrl+q")
        self.assertEqual(app.wait_exit(), 0)
        app.kill()

    def test_unparsable_address_stops_with_101_and_no_window(self):
        if not harness.OPTIONS.badurl_binary:
            self.skipTest("no --badurl-binary given")
        app = session().launch(binary=harness.OPTIONS.badurl_binary, name="lumex-badurl")
        status = app.wait_exit()
        err = app.stderr()
        app.kill()
        self.assertEqual(status, 101, err)
        self.assertIn("thread 'create-gen-ctx'", err)
        self.assertTrue(err.endswith("generated application context failed during its creation\n"),
                        err)
        self.assertEqual(err.count("generated application context failed"), 1)
        self.assertEqual(app.window_ids(), [])


if __name__ == "__main__":
    harness.main()
