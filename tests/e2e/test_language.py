"""lumex in the user's language: started under LANG=de_DE.UTF-8 (a German locale compiled for
the run with localedef, so nothing on the system changes), the menu it draws is German as a
screen reader reads it, while every text the page can see (the menu texts it reads back, error
texts) stays exactly the contract's English, and a menu the page makes shows the page's own texts
as given.
"""

import shutil
import subprocess
import time
import unittest

import atspi
import harness
from harness import session

GERMAN_MENU = {
    "PAVIN": ["Über PAVIN", "PAVIN ausblenden", "PAVIN beenden"],
    "Datei": ["Fenster schließen"],
    "Bearbeiten": ["Rückgängig", "Wiederholen", "Ausschneiden", "Kopieren", "Einfügen",
                   "Alles auswählen"],
    "Ansicht": ["Vollbildmodus ein/aus"],
    "Fenster": ["Minimieren", "Zoomen", "Fenster schließen"],
    "Hilfe": [],
}
# The default menu as the page reads it: the contract's texts in every language.
PAGE_MENU = {
    "PAVIN": ["About PAVIN", "", "Services", "", "Hide PAVIN", "Hide Others", "", "Quit PAVIN"],
    "File": ["Close Window"],
    "Edit": ["Undo", "Redo", "", "Cut", "Copy", "Paste", "Select All"],
    "View": ["Toggle Full Screen"],
    "Window": ["Minimize", "Zoom", "", "Close Window"],
    "Help": [],
}
# The page's own menu: its texts as it gave them, lumex's predefined Copy in German.
OWN_MENU = {"Edit": ["Undo", "Kopieren", "Paste it"]}


def german_locale(folder):
    """Compiles de_DE.UTF-8 into `folder` and returns the environment that uses it."""
    done = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", str(folder / "de_DE.UTF-8")],
                          capture_output=True, text=True, timeout=120)
    if done.returncode not in (0, 1):  # 1: written, with warnings
        raise RuntimeError(f"localedef failed: {done.stderr}")
    return {"LOCPATH": str(folder), "LANG": "de_DE.UTF-8"}


def menu_texts(bus, root):
    """{menu bar title: [item names]} of the menu bar, as a screen reader reads it."""
    tree = bus.walk(root)
    titles = [name for role, name, parent in tree if role == "menu" and parent != "PAVIN.APP"]
    bar = {}
    for role, name, parent in tree:
        if role == "menu":
            bar.setdefault(name, [])
        elif role == "menu item" and parent in bar:
            bar[parent].append(name)
    return {title: bar[title] for title in titles}, tree


def wait_until(condition, timeout=15):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"not so within {timeout} s")
        time.sleep(0.3)


class German(unittest.TestCase):
    def test_menu_is_german_and_the_page_still_reads_english(self):
        if not atspi.available():
            self.skipTest("at-spi2-core, dbus-daemon or gdbus is not installed")
        if shutil.which("localedef") is None:
            self.skipTest("localedef is not installed")
        s = session()
        saved = dict(s.env)
        locales = s.tmp / "locales"
        locales.mkdir()
        bus = atspi.AccessibilityBus(saved)
        s.env.clear()
        s.env.update(bus.env(), **german_locale(locales))
        for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
            s.env.pop(name, None)
        app = None
        try:
            app = s.launch("language.html")
            app.wait_window()
            s.results.wait_for(lambda got: any(r.get("name") == "refused" for r in got), 60)
            apps = {bus.name(root): root for root in bus.applications()}
            self.assertIn("PAVIN", apps)
            bar, tree = menu_texts(bus, apps["PAVIN"])
            self.assertEqual(bar, GERMAN_MENU, tree)
            s.stash = b"go"
            posted = s.results.wait_for(
                lambda got: any(r.get("name") == "__done__" for r in got), 60)
            results = {r["name"]: r for r in posted}
            self.assertEqual(results["own_menu"].get("value"), "set", results)
            wait_until(lambda: menu_texts(bus, apps["PAVIN"])[0] == OWN_MENU)
        finally:
            if app is not None:
                app.kill()
            s.env.clear()
            s.env.update(saved)
            bus.close()
        self.assertEqual(results["default_menu"].get("value"), PAGE_MENU, results)
        self.assertEqual(results["predefined_item"].get("value"), "Copy", results)
        self.assertEqual(results["unknown_command"].get("error"), "Command nope not found")
        self.assertEqual(results["refused"].get("error"),
                         "Command plugin:nope|nothing not allowed by ACL")


if __name__ == "__main__":
    harness.main()
