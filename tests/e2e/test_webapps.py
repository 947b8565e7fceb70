"""A web app inside the window: keys reach the page first, downloads never replace a file,
website data survives a restart, a failed load recovers, addresses the window does not show go
to the system opener, and the page's dialogs carry the application's title."""

import json
import time
import unittest
from pathlib import Path

import harness
from harness import session

RECORDER = Path(__file__).resolve().parent / "record-opener"


def posted(s, name, count=1, timeout=20):
    """The results named `name`, once `count` of them have arrived."""
    got = s.results.wait_for(lambda got: sum(r.get("name") == name for r in got) >= count,
                             timeout)
    return [r for r in got if r.get("name") == name]


def settle(seconds=1.5):
    time.sleep(seconds)


class Keys(unittest.TestCase):
    def test_a_page_that_handles_its_keys_gets_them_all_and_the_menu_does_nothing(self):
        s = session()
        app = s.launch("keys_own.html")
        try:
            app.wait_window()
            posted(s, "ready")
            pressed = ["ctrl+z", "ctrl+shift+z", "ctrl+a", "ctrl+x", "ctrl+c", "ctrl+v",
                       "ctrl+h", "ctrl+m", "ctrl+r", "F5", "ctrl+w", "ctrl+q"]
            for key in pressed:
                app.key(key)
            keys = posted(s, "key", len(pressed))
            self.assertEqual([k["key"] for k in keys], [k.lower() for k in pressed])
            settle()
            # No editing command ran on the text, nothing closed, hid or reloaded the window.
            self.assertEqual({k["text"] for k in keys}, {"abc"})
            self.assertTrue(app.running())
            self.assertEqual(len(app.window_ids()), 1)
            self.assertEqual(sum(r["path"] == "/" for r in s.results.requests), 1)
        finally:
            app.kill()

    def test_keys_the_page_leaves_alone_edit_close_after_asking_and_quit_at_once(self):
        s = session()
        app = s.launch("keys_editing.html")
        try:
            app.wait_window()
            posted(s, "ready")
            app.key("a", "b", "c")
            self.assertEqual(posted(s, "text", 3)[-1]["text"], "abc")
            app.key("ctrl+z")
            undone = posted(s, "text", 4)[-1]
            self.assertEqual((undone["text"], undone["input"]), ("", "historyUndo"))
            app.key("ctrl+shift+z")
            redone = posted(s, "text", 5)[-1]
            self.assertEqual((redone["text"], redone["input"]), ("abc", "historyRedo"))
            app.key("ctrl+a", "x")  # Select All, then typing replaces the selection
            self.assertEqual(posted(s, "text", 6)[-1]["text"], "x")

            # Ctrl+H and Ctrl+M do not hide or minimise the window.
            app.key("ctrl+h", "ctrl+m")
            settle()
            self.assertEqual(len(s.xdotool("search", "--onlyvisible", "--name",
                                           f"^{harness.WINDOW_TITLE}$", check=False).split()), 1)

            # Ctrl+W lets the page's beforeunload ask: a dialog titled like the window comes.
            app.key("ctrl+w")
            dialog = self.wait_second_window(app)
            s.xdotool("windowfocus", "--sync", dialog, check=False)
            s.xdotool("key", "Escape")  # stay
            settle()
            self.assertTrue(app.running())
            # Quit ends at once, whatever the page's beforeunload says.
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0)
        finally:
            app.kill()

    def wait_second_window(self, app, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ids = [i for i in app.window_ids() if i != app.window]
            visible = set(app.session.xdotool("search", "--onlyvisible", "--name",
                                              f"^{harness.WINDOW_TITLE}$", check=False).split())
            ids = [i for i in ids if i in visible]
            if ids:
                return ids[0]
            time.sleep(0.2)
        raise AssertionError("no dialog titled like the window appeared")

    def test_back_forward_and_reload_by_keys_and_mouse_buttons(self):
        s = session()
        app = s.launch("nav_a.html")
        try:
            app.wait_window()
            pages = lambda n: [r["page"] for r in posted(s, "shown", n)]
            self.assertEqual(pages(2), ["a", "b"])
            app.key("alt+Left")
            self.assertEqual(pages(3)[-1], "a")
            app.key("alt+Right")
            self.assertEqual(pages(4)[-1], "b")
            app.key("F5")
            self.assertEqual(pages(5)[-1], "b")
            app.key("ctrl+r")
            self.assertEqual(pages(6)[-1], "b")
            _, _, width, height = app.geometry()
            app.click(width // 2, height // 2, button=8)
            self.assertEqual(pages(7)[-1], "a")
            app.click(width // 2, height // 2, button=9)
            self.assertEqual(pages(8)[-1], "b")
        finally:
            app.kill()


class Downloads(unittest.TestCase):
    def test_downloads_take_a_free_name_and_keep_the_users_file(self):
        s = session()
        folder = s.tmp / "Downloads"
        folder.mkdir(exist_ok=True)
        (folder / "notes.txt").write_text("the user's own file")
        s.routes["/files/notes.txt"] = (200, {"Content-Type": "text/plain",
                                              "Content-Disposition": 'attachment; filename="notes.txt"'},
                                        b"served attachment")
        s.routes["/files/data.bin"] = (200, {"Content-Type": "application/octet-stream"},
                                       b"\x00\x01binary")
        try:
            results, app = s.run_page("downloads.html", keep=True)
            app.screenshot("download-notice")
            err = app.stderr()
            app.kill()
            self.assertEqual(results["still_here"]["value"], "/")
            self.assertEqual((folder / "notes.txt").read_text(), "the user's own file")
            self.assertEqual(sorted(p.name for p in folder.iterdir()),
                             ["data.bin", "notes (1).txt", "notes (2).txt", "notes.txt"])
            contents = {(folder / n).read_bytes() for n in ("notes (1).txt", "notes (2).txt")}
            self.assertEqual(contents, {b"served attachment", b"from a blob"})
            self.assertEqual((folder / "data.bin").read_bytes(), b"\x00\x01binary")
            self.assertIn("Downloaded \u201cnotes (1).txt\u201d to", err)
        finally:
            for name in ("/files/notes.txt", "/files/data.bin"):
                s.routes.pop(name, None)


class WebsiteData(unittest.TestCase):
    def test_a_login_cookie_and_local_storage_survive_a_restart(self):
        s = session()
        s.routes["/login"] = (200, {"Content-Type": "text/plain",
                                    "Set-Cookie": "session=abc; Max-Age=86400; Path=/"}, b"ok")
        try:
            first, app = s.run_page("cookies.html", keep=True)
            self.assertEqual(first["cookie"]["value"], "")
            self.assertEqual(first["login"]["value"], "session=abc")
            time.sleep(2)  # a user does not quit within the same second
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0)
            app.kill()
            second = s.run_page("cookies.html")
            self.assertEqual(second["cookie"]["value"], "session=abc")
            self.assertEqual(second["stored"]["value"], "yes")
            data = s.tmp / "data"
            self.assertTrue(list(data.glob("*/webkit/cookies.sqlite")), list(data.rglob("*")))
        finally:
            s.routes.pop("/login", None)


class FailedLoads(unittest.TestCase):
    def test_a_start_with_the_server_down_shows_our_page_and_recovers(self):
        s = session()
        s.stop_server(harness.APP_PORT)
        app = s.launch("window.html")
        try:
            app.wait_window()
            time.sleep(4)
            app.screenshot("load-failed")
            self.assertTrue(app.running())
            s.start_server(harness.APP_PORT)
            # The next retry of the backoff schedule loads the application's page.
            posted(s, "__done__", timeout=40)
            self.assertEqual(posted(s, "location")[0]["value"], harness.APP_ORIGIN + "/")
        finally:
            if not any(srv.server_address[1] == harness.APP_PORT for srv in s._servers):
                s.start_server(harness.APP_PORT)
            app.kill()


class Elsewhere(unittest.TestCase):
    def setUp(self):
        self.s = session()
        self.log = self.s.tmp / "opened.log"
        self.log.unlink(missing_ok=True)
        self.saved_env = dict(self.s.env)
        self.s.env["LUMEX_E2E_OPENER_LOG"] = str(self.log)

    def tearDown(self):
        self.s.env.clear()
        self.s.env.update(self.saved_env)

    def opened(self, count, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            lines = self.log.read_text().splitlines() if self.log.exists() else []
            if len(lines) >= count:
                break
            time.sleep(0.05)
        time.sleep(1)
        lines = self.log.read_text().splitlines() if self.log.exists() else []
        return [json.loads(line) for line in lines]

    def test_other_schemes_and_new_windows_go_to_the_opener_and_the_page_stays(self):
        results, app = self.s.run_page("elsewhere.html", keep=True)
        try:
            # Navigations to other schemes that no click led to: the page stays, nothing opens.
            self.assertEqual(results["mailto"]["value"], harness.APP_ORIGIN + "/")
            self.assertEqual(results["tel"]["value"], harness.APP_ORIGIN + "/")
            self.assertEqual(self.opened(0), [])
            unasked = results["unasked_warnings"]["value"]
            self.assertEqual(len(unasked), 2, unasked)
            self.assertIn("Not opened: mailto:someone@example.com?subject=hi (no click", unasked[0])
            self.assertIn("Not opened: tel:+3312345678 (no click", unasked[1])
            buttons = results["buttons"]["value"]
            menu = app.geometry()[3] - buttons["open"]["inner"]
            # The same navigations from a click go to the opener.
            for name in ("mailto", "tel"):
                app.click(int(buttons[name]["x"]), int(menu + buttons[name]["y"]))
                time.sleep(0.5)
            self.assertEqual(self.opened(2), [["mailto:someone@example.com?subject=hi"],
                                              ["tel:+3312345678"]])
            self.log.unlink()
            for name in ("open", "submit"):
                app.click(int(buttons[name]["x"]), int(menu + buttons[name]["y"]))
                time.sleep(0.5)
            self.assertEqual(self.opened(2), [["http://127.0.0.1:47802/popup"],
                                              ["http://127.0.0.1:47802/form?q=1"]])
            self.assertIs(posted(self.s, "opened")[0]["value"], True)
            app.click(int(buttons["refused"]["x"]), int(menu + buttons["refused"]["y"]))
            warnings = posted(self.s, "warnings")[0]["value"]
            self.assertEqual(len(warnings), 1, warnings)
            self.assertIn("Not opened: ftp://127.0.0.1/file", warnings[0])
            self.assertEqual(len(self.opened(0)), 2)
            self.assertEqual(len(app.window_ids()), 1)
            self.assertTrue(app.running())
        finally:
            app.kill()


class Dialogs(unittest.TestCase):
    def test_dialogs_carry_the_windows_title_and_answer_the_page(self):
        s = session()
        app = s.launch("dialogs.html")
        try:
            app.wait_window()
            dialog = Keys.wait_second_window(self, app)
            app.screenshot("dialog", whole_screen=True)
            s.xdotool("windowfocus", "--sync", dialog, check=False)
            s.xdotool("key", "Return")
            self.assertEqual(posted(s, "confirm")[0]["value"], True)
            dialog = Keys.wait_second_window(self, app)
            s.xdotool("windowfocus", "--sync", dialog, check=False)
            s.xdotool("key", "ctrl+a", "y", "Return")
            self.assertEqual(posted(s, "prompt")[0]["value"], "y")
        finally:
            app.kill()


if __name__ == "__main__":
    harness.main()
