"""The starter page of examples/starter, built with the TypeScript compiler from the guide's
settings and loaded as the application's page: it shows the name, counts heartbeats, adds its
menu (whose items act by key and from the menu), shows a refusal and asks before the window
closes while its notes are not saved."""

import json
import re
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import harness
from harness import session

ROOT = Path(__file__).resolve().parents[2]
STARTER = ROOT / "examples" / "starter"
# The probe that reports what the starter page shows (it adds nothing the page uses).
PROBE = '<script src="/e2e.js"></script><script src="/starter_probe.js"></script>\n'


def guide_tsconfig():
    guide = (ROOT / "docs" / "page-authors.md").read_text()
    block = re.search(r"^```json tsconfig\n(.*?)^```", guide, re.S | re.M)
    return json.loads(block.group(1))


class Starter(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Built as a page author would: the folder as it is, with the type declarations.
        cls.work = Path(tempfile.mkdtemp(prefix="lumex-starter-"))
        cls.site = cls.work / "starter"
        shutil.copytree(STARTER, cls.site, symlinks=False)
        tsc = shutil.which("tsc")
        if tsc is None:
            raise AssertionError("tsc (node-typescript) is not installed")
        run = subprocess.run([tsc, "-p", str(cls.site)], capture_output=True, text=True,
                             timeout=120)
        if run.returncode != 0:
            raise AssertionError(f"the starter does not compile:\n{run.stdout}{run.stderr}")
        page = cls.site / "index.html"
        page.write_text(page.read_text().replace("</body>", PROBE + "</body>"))
        # The application's address "/" serves the page; its script's address is relative to it.
        session().mounts["/starter/"] = cls.site
        session().mounts["/dist/"] = cls.site / "dist"

    @classmethod
    def tearDownClass(cls):
        session().mounts.pop("/starter/", None)
        session().mounts.pop("/dist/", None)
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_its_settings_are_the_guides_with_an_output_folder(self):
        settings = json.loads((STARTER / "tsconfig.json").read_text())
        guide = guide_tsconfig()
        options = dict(settings["compilerOptions"])
        self.assertEqual(options.pop("outDir"), "dist")
        guide_options = dict(guide["compilerOptions"])
        self.assertIs(guide_options.pop("noEmit"), True)
        self.assertEqual(options, guide_options)
        self.assertEqual(settings["include"], guide["include"])

    def test_it_works_in_the_application(self):
        s = session()
        app = s.launch("starter/index.html")
        try:
            app.wait_window()
            shown = s.results.wait_for(
                lambda got: any(r.get("name") == "shown" for r in got), 60)
            first = next(r for r in shown if r.get("name") == "shown")["value"]
            self.assertEqual(first["name"], "PAVIN")
            self.assertGreaterEqual(first["beats"], 2)
            self.assertEqual(first["status"], 'Menu "Notes" added')
            self.assertEqual(first["refusal"],
                             "Command plugin:window|set_title not allowed by ACL")
            self.assertEqual((first["saved"], first["wrap"]), ("saved", "soft"))
            time.sleep(0.5)
            app.screenshot("starter")

            # Typing into the notes (they have the focus) leaves them unsaved; the menu's
            # Ctrl+S saves them.
            app.key("x")
            self.wait_change(s, lambda v: v["saved"] == "not saved")
            app.key("ctrl+s")
            self.assertEqual(self.wait_change(s, lambda v: v["saved"] == "saved")["status"],
                             "Notes saved from the menu")

            # The check item, chosen from the opened menu by keys: F10 opens the bar's first
            # menu, Left wraps to the last ("Notes"), and its second item is "Wrap Lines".
            app.key("F10")
            time.sleep(0.5)
            app.key("Left")
            time.sleep(0.5)
            app.screenshot("starter-menu-open", whole_screen=True)
            app.key("Down", "Down", "Return")
            self.wait_change(s, lambda v: v["wrap"] == "off")

            # Unsaved notes: Ctrl+W asks, and "Stay" keeps the window. Saved, Ctrl+W closes it.
            app.key("y")
            self.wait_change(s, lambda v: v["saved"] == "not saved")
            app.key("ctrl+w")
            dialog = self.wait_dialog(app)
            s.xdotool("windowfocus", "--sync", dialog, check=False)
            s.xdotool("key", "Escape")
            time.sleep(1.5)
            self.assertTrue(app.running(), "the window closed with unsaved notes")
            app.key("ctrl+s")
            self.wait_change(s, lambda v: v["saved"] == "saved")
            app.key("ctrl+w")
            self.assertEqual(app.wait_exit(), 0)
        except BaseException:
            app.screenshot("failed-starter", whole_screen=True)
            raise
        finally:
            app.kill()

    @staticmethod
    def wait_dialog(app, timeout=15):
        """The X id of the page's question: a second visible window titled like the main one."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            visible = app.session.xdotool("search", "--onlyvisible", "--name",
                                          f"^{harness.WINDOW_TITLE}$", check=False).split()
            others = [w for w in visible if w != app.window]
            if others:
                return others[0]
            time.sleep(0.1)
        raise AssertionError("the window did not ask before closing")

    def wait_change(self, s, predicate, timeout=20):
        got = s.results.wait_for(lambda got: any(
            r.get("name") == "changed" and predicate(r["value"]) for r in got), timeout)
        return next(r["value"] for r in got if r.get("name") == "changed" and predicate(r["value"]))


if __name__ == "__main__":
    harness.main()
