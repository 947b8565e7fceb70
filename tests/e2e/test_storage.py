"""What the application keeps, and what it does when it cannot keep it: an unusable data folder, a
lock entry that is not a lock file, a damaged cookie database, the session bus going away under a
page that writes, a start with no display, and spell checking in text fields."""

import contextlib
import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import atspi
import harness
from harness import session

FATAL = 101


@contextlib.contextmanager
def own_folders(s, name):
    """Points the application's data and cache folders at fresh ones of this case's own."""
    saved = dict(s.env)
    root = s.tmp / name
    for sub in ("data", "cache"):
        (root / sub).mkdir(parents=True)
    s.env.update(XDG_DATA_HOME=str(root / "data"), XDG_CACHE_HOME=str(root / "cache"))
    try:
        yield root
    finally:
        s.env.clear()
        s.env.update(saved)


def wait_for_window(s, name, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = s.xdotool("search", "--onlyvisible", "--name", name, check=False).split()
        if found:
            return found[0]
        time.sleep(0.1)
    raise TimeoutError(f"no window named {name} within {timeout}s")


def wait_group_end(app, timeout=15):
    """Waits until every process the application started has ended on its own."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            os.killpg(app.proc.pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.05)
    raise AssertionError(f"the application's processes still run {timeout}s after it ended")


def lines(text):
    """The lines of a standard error text, without the sanitizer runtime's own notes."""
    return [line for line in text.splitlines() if line.strip() and not line.startswith("==")]


class UnusableDataFolder(unittest.TestCase):
    def assert_told_and_quits(self, app, path, reason):
        """The start shows what is wrong in a dialog of its own, opens no application window,
        says the same in one line on the standard error stream and ends as failed on Quit."""
        s = app.session
        dialog = wait_for_window(s, "^PAVIN$")
        app.screenshot(f"storage-{Path(path).parent.name}-dialog", whole_screen=True)
        self.assertEqual(app.window_ids(), [])
        self.assertTrue(app.running())
        s.xdotool("windowfocus", "--sync", dialog, check=False)
        s.xdotool("key", "Return")
        self.assertEqual(app.wait_exit(), FATAL)
        told = lines(app.stderr())
        self.assertEqual(len(told), 1, told)
        self.assertIn(path, told[0])
        self.assertIn(reason, told[0])
        self.assertTrue(told[0].endswith("then start PAVIN again."), told[0])

    def test_a_file_in_the_folders_place_is_told_and_left_as_it_is(self):
        s = session()
        with own_folders(s, "file-in-place") as root:
            in_the_way = root / "data" / "app.lumex"
            in_the_way.write_text("the user's own file")
            app = s.launch("blank.html")
            try:
                self.assert_told_and_quits(app, str(in_the_way), "is a file, not a folder")
            finally:
                app.kill()
            self.assertEqual(in_the_way.read_text(), "the user's own file")
            self.assertEqual(list((root / "cache").iterdir()), [])
            self.assertEqual(s.results.requests, [])

    @contextlib.contextmanager
    def as_nobody(self):
        """A home of the user nobody's own, and the program to run as that user: root writes in
        a read-only folder and removes anything anyway."""
        setpriv = shutil.which("setpriv")
        if os.geteuid() != 0 or setpriv is None:
            self.skipTest("needs root and setpriv to run the program as the user nobody")
        s = session()
        own = Path(tempfile.mkdtemp(prefix="lumex-nobody-"))
        saved = dict(s.env)
        try:
            for sub in ("data", "cache", "runtime", "home"):
                (own / sub).mkdir()
                shutil.chown(own / sub, "nobody", "nogroup")
            os.chmod(own, 0o755)
            os.chmod(own / "runtime", 0o700)
            s.env.update(HOME=str(own / "home"), XDG_DATA_HOME=str(own / "data"),
                         XDG_CACHE_HOME=str(own / "cache"), XDG_RUNTIME_DIR=str(own / "runtime"),
                         XDG_CONFIG_HOME=str(own / "home"), XDG_STATE_HOME=str(own / "home"))
            yield own, [setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                        harness.OPTIONS.binary]
        finally:
            s.env.clear()
            s.env.update(saved)
            for folder, _, _ in os.walk(own):
                os.chmod(folder, 0o755)
            shutil.rmtree(own, ignore_errors=True)

    def test_an_empty_read_only_folder_at_first_start_is_told(self):
        with self.as_nobody() as (own, program):
            read_only = own / "data" / "app.lumex"
            read_only.mkdir()
            shutil.chown(read_only, "nobody", "nogroup")
            os.chmod(read_only, 0o555)
            app = session().launch("blank.html", binary=program)
            try:
                self.assert_told_and_quits(app, str(read_only), "you may not write in")
            finally:
                app.kill()
            self.assertEqual(list(read_only.iterdir()), [])
            self.assertEqual(os.stat(read_only).st_mode & 0o777, 0o555)

    def test_a_lock_that_can_neither_be_had_nor_replaced_stops_the_start(self):
        # Another user's link in a shared folder that keeps each user's entries to their owner.
        with self.as_nobody() as (own, program):
            folder = own / "data" / "app.lumex"
            (folder / "webkit").mkdir(parents=True)
            shutil.chown(folder / "webkit", "nobody", "nogroup")
            os.chmod(folder, 0o1777)
            target = own / "target"
            target.write_text("root's text")
            (folder / "instance.lock").symlink_to(target)
            app = session().launch("blank.html", binary=program)
            try:
                dialog = wait_for_window(app.session, "^PAVIN$")
                self.assertEqual(app.window_ids(), [])
                app.session.xdotool("windowfocus", "--sync", dialog, check=False)
                app.session.xdotool("key", "Return")
                self.assertEqual(app.wait_exit(), FATAL)
            finally:
                app.kill()
            told = lines(app.stderr())
            self.assertEqual(len(told), 1, told)
            self.assertIn(f"PAVIN cannot lock {folder / 'instance.lock'}", told[0])
            self.assertIn("no running PAVIN answered (there is no session bus", told[0])
            self.assertTrue((folder / "instance.lock").is_symlink())
            self.assertEqual(target.read_text(), "root's text")


class LockEntry(unittest.TestCase):
    def test_a_link_or_a_folder_in_the_locks_place_is_replaced_without_touching_it(self):
        s = session()
        cases = {
            "link": lambda lock, precious: lock.symlink_to(precious),
            "folder": lambda lock, precious: (lock.mkdir(), (lock / "kept").write_text("inside")),
        }
        for name, make in cases.items():
            with self.subTest(name), own_folders(s, f"lock-{name}") as root:
                folder = root / "data" / "app.lumex"
                folder.mkdir(mode=0o700)
                precious = root / "precious"
                precious.write_text("the user's text")
                lock = folder / "instance.lock"
                make(lock, precious)
                app = s.launch("blank.html")
                try:
                    app.wait_window()
                    self.assertFalse(lock.is_symlink())
                    self.assertEqual(lock.read_text(), f"{app.proc.pid}\n")
                    self.assertEqual(precious.read_text(), "the user's text")
                    kept = [p for p in folder.glob("instance.lock.*") if (p / "kept").exists()]
                    self.assertEqual(len(kept), 1 if name == "folder" else 0, list(folder.iterdir()))
                    self.assertIn(f"{lock} was not a lock file", app.stderr())
                    # The lock works from now on: a second start finds it taken.
                    done = subprocess.run([harness.OPTIONS.binary], env=s.env, timeout=60,
                                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.PIPE)
                    self.assertEqual(done.returncode, 0)
                    self.assertIn(f"PAVIN is already running (process {app.proc.pid})",
                                  done.stderr.decode())
                finally:
                    app.kill()


class DamagedCookies(unittest.TestCase):
    def test_a_damaged_database_is_moved_aside_and_a_fresh_one_keeps_cookies(self):
        s = session()
        s.routes["/login"] = (200, {"Content-Type": "text/plain",
                                    "Set-Cookie": "session=abc; Max-Age=86400; Path=/"}, b"ok")
        try:
            with own_folders(s, "cookies") as root:
                webkit = root / "data" / "app.lumex" / "webkit"
                webkit.mkdir(parents=True)
                damaged = webkit / "cookies.sqlite"
                damaged.write_bytes(b"garbage " * 512)
                first, app = s.run_page("cookies.html", keep=True)
                self.assertEqual(first["login"]["value"], "session=abc")
                aside = list(webkit.glob("cookies.sqlite.damaged-*"))
                self.assertEqual(len(aside), 1, list(webkit.iterdir()))
                self.assertEqual(aside[0].read_bytes(), b"garbage " * 512)
                said = [line for line in lines(app.stderr()) if "cookie database" in line]
                self.assertEqual(said, [f"The cookie database {damaged} was damaged (not a "
                                        f"database): moved it to {aside[0]}; a fresh one is used "
                                        "from now on."])
                time.sleep(2)
                app.key("ctrl+q")
                self.assertEqual(app.wait_exit(), 0)
                wait_group_end(app)
                app.kill()
                second, again = s.run_page("cookies.html", keep=True)
                self.assertEqual(second["cookie"]["value"], "session=abc")
                self.assertNotIn("cookie database", again.stderr())
                again.kill()
        finally:
            s.routes.pop("/login", None)


class SessionBusEnds(unittest.TestCase):
    def test_logout_ends_the_program_as_quit_does_and_keeps_what_was_stored(self):
        s = session()
        with own_folders(s, "bus") as root:
            address = f"unix:path={root / 'bus'}"
            daemon = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", f"--address={address}",
                 "--print-address=1"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                start_new_session=True)
            daemon.stdout.readline()  # printed once the bus listens
            s.env["DBUS_SESSION_BUS_ADDRESS"] = address
            app = s.launch("record_writer.html")
            try:
                app.wait_window()
                s.results.wait_for(lambda got: len(got) >= 50, 30)
                # The engine's network process commits local storage a moment after the page
                # writes, and ends by itself, uncommitted writes lost, when the bus goes away:
                # only what was written up to a second before the logout is the program's to
                # keep. It used to stay up with storage that no longer kept anything.
                settled = [r["value"] for r in s.results.posted if r.get("name") == "wrote"]
                time.sleep(1)
                daemon.kill()
                daemon.wait(10)
                self.assertEqual(app.wait_exit(15), 0, app.stderr())
                # The engine's processes finish their writes after the program has ended.
                wait_group_end(app)
            finally:
                app.kill()
                if daemon.poll() is None:
                    daemon.kill()
                    daemon.wait(10)
                daemon.stdout.close()
            s.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
            found = set(s.run_page("storage_reader.html")["records"]["value"])
            self.assertEqual(sorted(set(settled) - found), [],
                             f"{len(settled)} settled, {len(found)} kept")
        self.assertFalse(os.path.exists("/.flatpak-info"))


class NoDisplay(unittest.TestCase):
    def test_the_report_names_the_display_variables_and_no_build_path(self):
        s = session()
        env = {k: v for k, v in s.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        done = subprocess.run([harness.OPTIONS.binary], env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
        report = done.stderr.decode("utf-8", "replace")
        self.assertEqual(done.returncode, FATAL, report)
        self.assertIn("thread 'main' stopped at src/app/run.cpp:", report)
        self.assertIn("DISPLAY is not set, WAYLAND_DISPLAY is not set", report)
        self.assertNotIn(str(harness.HERE.parents[1]), report)


class Spelling(unittest.TestCase):
    def menu_items_after_typing(self, s, bus, app, box):
        """Types a misspelt word into the text field at `box`, opens the context menu on it and
        returns the names of the menu's items."""
        menu = app.geometry()[3] - box["inner"]
        x, y = int(box["x"]) + 12, int(menu + box["y"]) + 16
        app.click(x, y)
        s.xdotool("type", "--delay", "50", "Teh ")
        time.sleep(1)
        app.click(x, y, button=3)
        deadline = time.monotonic() + 15
        while True:
            roots = {bus.name(root): root for root in bus.applications()}
            items = [name for role, name, _ in bus.walk(roots["PAVIN"], skip_hidden={"menu item"})
                     if role in ("menu item", "check menu item")]
            if items or time.monotonic() > deadline:
                break
            time.sleep(0.3)
        app.screenshot("spelling-menu", whole_screen=True)
        s.xdotool("key", "Escape")
        time.sleep(0.5)
        return items

    def test_a_misspelt_word_gets_suggestions_unless_the_field_asks_for_none(self):
        if not atspi.available():
            self.skipTest("at-spi2-core, dbus-daemon or gdbus is not installed")
        if not Path("/usr/share/hunspell/en_US.dic").exists():
            self.skipTest("hunspell-en-us is not installed")
        s = session()
        saved = dict(s.env)
        bus = atspi.AccessibilityBus(saved)
        s.env.clear()
        s.env.update(bus.env(), LANG="en_US.UTF-8", LANGUAGE="")
        app = None
        try:
            results, app = s.run_page("spelling.html", keep=True)
            # The engine puts its suggestions first, then its spelling items, on a misspelt word.
            checked = self.menu_items_after_typing(s, bus, app, results["checked"]["value"])
            self.assertIn("Ignore Spelling", checked)
            spelling = checked.index("Ignore Spelling")
            self.assertIn("Th", checked[:spelling], checked)
            unchecked = self.menu_items_after_typing(s, bus, app, results["unchecked"]["value"])
            self.assertIn("Paste", unchecked, "no context menu")
            self.assertNotIn("Ignore Spelling", unchecked, unchecked)
            self.assertNotIn("Th", unchecked, unchecked)
        finally:
            if app is not None:
                app.kill()
            s.env.clear()
            s.env.update(saved)
            bus.close()
        self.assertFalse(os.path.exists("/.flatpak-info"))


if __name__ == "__main__":
    harness.main()
