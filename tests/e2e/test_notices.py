"""Long work is not silent, and the application's pages may notify: a download shows its progress
and a Cancel in the notice bar, then where it went or why it failed; a foreign page's flood of
downloads gets one and a question, and never buries the window; a slow load of the application's
page shows a thin progress line; "Save ... As" asks where; the application's page reaches the
desktop's notification service, and a click on a notification brings the window forward."""

import os
import re
import signal
import shutil
import subprocess
import time
import unittest
from pathlib import Path

import harness
from dbus_standin import FileManagerStandIn, NotificationsSpoofer, NotificationsStandIn
from harness import session

SLOW_DATA = bytes(range(256)) * 8192  # 2 MiB


def posted(s, name, count=1, timeout=20):
    got = s.results.wait_for(lambda got: sum(r.get("name") == name for r in got) >= count,
                             timeout)
    return [r for r in got if r.get("name") == name]


def wait_stderr(app, text, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if text in app.stderr():
            return
        time.sleep(0.1)
    raise AssertionError(f"{text!r} not on standard error within {timeout}s:\n{app.stderr()}")


def pixels(path):
    """(width, height, RGB bytes) of an image, read through ImageMagick's PPM output."""
    data = subprocess.run(["convert", str(path), "ppm:-"], capture_output=True, check=True,
                          timeout=30).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    return int(header[1]), int(header[2]), data[header.end():]


def accent_rows(path, top=0, bottom=None):
    """{y: number of pixels} of the rows between `top` and `bottom` that hold the theme's accent
    blue (progress bars), in an image of a white page under a grey menu bar."""
    width, height, rgb = pixels(path)
    rows = {}
    for y in range(top, min(bottom or height, height)):
        line = rgb[y * width * 3:(y + 1) * width * 3]
        count = sum(1 for x in range(0, len(line), 3)
                    if line[x + 2] >= 150 and line[x + 2] - line[x] >= 60
                    and line[x + 2] - line[x + 1] >= 20)
        if count:
            rows[y] = count
    return rows


class LoadProgress(unittest.TestCase):
    def test_a_slow_application_load_shows_a_thin_line_until_the_page_comes(self):
        s = session()
        page = (b'<!doctype html><meta charset="utf-8"><title>slow</title>'
                b'<body style="background:#fff"><script src="/e2e.js"></script>'
                b'<script>e2e.run([])</script></body>')
        s.routes["/"] = (200, {"Content-Type": "text/html; charset=utf-8"},
                         harness.Slow(page, wait=10))
        app = s.launch()
        try:
            app.wait_window()
            line = {}
            deadline = time.monotonic() + 8
            while not line and time.monotonic() < deadline:
                line = {y: n for y, n in accent_rows(app.screenshot("load-progress")).items()
                        if n >= 10}
            self.assertTrue(line, "no progress line while the page was on its way")
            # A thin line: a few rows at the top of the content, under the menu bar.
            self.assertLessEqual(max(line) - min(line), 5, line)
            self.assertLess(min(line), 60, line)
            posted(s, "__done__", timeout=30)
            time.sleep(1)
            after = accent_rows(app.screenshot("load-progress-done"), 0, 80)
            self.assertFalse({y: n for y, n in after.items() if n >= 10}, after)
        finally:
            s.routes.pop("/", None)
            app.kill()


class DownloadProgress(unittest.TestCase):
    def setUp(self):
        self.s = session()
        self.folder = self.s.tmp / "Downloads"

    def tearDown(self):
        self.s.routes.pop("/files/slow.bin", None)

    def serve_slowly(self, name, parts, gap):
        self.s.routes["/files/slow.bin"] = (
            200, {"Content-Type": "application/octet-stream",
                  "Content-Disposition": f'attachment; filename="{name}"'},
            harness.Slow(SLOW_DATA, parts=parts, gap=gap))

    def test_a_slow_download_shows_its_progress_then_where_it_went(self):
        self.serve_slowly("progress.bin", parts=40, gap=0.15)
        app = self.s.launch("download_slow.html")
        try:
            app.wait_window()
            wait_stderr(app, "Downloading \u201cprogress.bin\u201d")
            early = accent_rows(app.screenshot("download-progress-early"))
            time.sleep(2)
            later = accent_rows(app.screenshot("download-progress-later"))
            # The progress bar in the notice bar grew.
            self.assertGreater(sum(later.values()), sum(early.values()), (early, later))
            wait_stderr(app, "Downloaded \u201cprogress.bin\u201d to " + str(self.folder))
            app.screenshot("download-finished")
            self.assertEqual((self.folder / "progress.bin").read_bytes(), SLOW_DATA)
        finally:
            app.kill()

    def test_a_name_too_long_for_the_disk_is_shortened_and_does_not_widen_the_window(self):
        name = "n" * 300 + ".bin"
        self.serve_slowly(name, parts=4, gap=0.3)
        app = self.s.launch("download_slow.html")
        try:
            app.wait_window()
            before = app.geometry()
            wait_stderr(app, "Downloaded \u201c" + "n" * 39 + "\u2026")
            app.screenshot("download-long-name")
            self.assertEqual(app.geometry()[2:], before[2:])
            saved = [p.name for p in self.folder.iterdir() if p.name.startswith("nnn")]
            # The longest name that leaves the engine room for its own file beside it.
            self.assertEqual(saved, ["n" * 240 + ".bin"])
            self.assertEqual((self.folder / saved[0]).read_bytes(), SLOW_DATA)
        finally:
            (self.folder / ("n" * 240 + ".bin")).unlink(missing_ok=True)
            app.kill()

    def test_a_full_disk_is_named_in_the_failure(self):
        if os.geteuid() != 0 or shutil.which("unshare") is None:
            self.skipTest("needs root and unshare for a small disk of its own")
        self.folder.mkdir(exist_ok=True)
        self.serve_slowly("full.bin", parts=8, gap=0.1)
        # The program in a mount namespace of its own, where the download folder is a disk of
        # 512 KiB: the 2 MiB download fills it.
        small_disk = ["unshare", "-m", "sh", "-c",
                      'mount -t tmpfs -o size=512k tmpfs "$0" && exec "$1"',
                      str(self.folder), harness.OPTIONS.binary]
        app = self.s.launch("download_slow.html", binary=small_disk)
        try:
            app.wait_window()
            wait_stderr(app, "The download of \u201cfull.bin\u201d failed: the disk is full")
            app.screenshot("download-disk-full")
            self.assertTrue(app.running())
        finally:
            app.kill()

    def test_cancel_stops_the_download_and_leaves_no_file(self):
        self.serve_slowly("cancelled.bin", parts=100, gap=0.2)
        app = self.s.launch("download_slow.html")
        try:
            app.wait_window()
            wait_stderr(app, "Downloading \u201ccancelled.bin\u201d")
            # Once the row is on screen (its progress bar shows), its Cancel button's mnemonic.
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                if accent_rows(app.screenshot("download-cancel-before")):
                    break
            app.key("alt+c")
            wait_stderr(app, "The download of \u201ccancelled.bin\u201d was cancelled")
            app.screenshot("download-cancelled")
            time.sleep(1)
            self.assertEqual([p.name for p in self.folder.iterdir() if "cancelled" in p.name], [])
            self.assertTrue(app.running())
        finally:
            app.kill()


class DownloadFlood(unittest.TestCase):
    """A foreign page starts a thousand downloads without the user doing anything."""

    def setUp(self):
        self.s = session()
        self.folder = self.s.tmp / "Downloads"
        shutil.rmtree(self.folder, ignore_errors=True)
        self.s.routes["/files/flood.bin"] = (
            200, {"Content-Type": "application/octet-stream",
                  "Content-Disposition": 'attachment; filename="flood.bin"'}, b"flood")

    def tearDown(self):
        self.s.routes.pop("/files/flood.bin", None)
        shutil.rmtree(self.folder, ignore_errors=True)

    def saved(self):
        return sorted(p.name for p in self.folder.iterdir()) if self.folder.exists() else []

    def inner_height(self):
        return posted(self.s, "inner")[-1]["value"]

    def requests(self):
        return sum(r["path"].startswith("/files/flood.bin") for r in self.s.results.requests)

    def test_one_download_then_a_question_and_the_window_stays_as_it_was(self):
        for key, answer, saved in (("alt+a", "Allowed", ["flood (1).bin", "flood.bin"]),
                                   ("alt+d", "Denied", ["flood.bin"])):
            with self.subTest(answer=answer):
                shutil.rmtree(self.folder, ignore_errors=True)
                self.flood_and_answer(key, answer, saved)

    def flood_and_answer(self, key, answer, saved):
        app = self.s.launch("download_flood.html")
        try:
            app.wait_window()
            size = app.geometry()[2:]
            posted(self.s, "flooding", timeout=60)
            wait_stderr(app, "127.0.0.1:47802 wants to download several files")
            deadline = time.monotonic() + 60
            while self.requests() < 1000 and time.monotonic() < deadline:
                time.sleep(0.5)
            self.assertEqual(self.requests(), 1000)
            time.sleep(2)
            app.screenshot("download-flood-asking")
            self.assertEqual(self.saved(), ["flood.bin"])
            self.assertEqual(app.geometry()[2:], size)
            # The web view keeps most of the window: the question and a row above it.
            self.assertGreater(self.inner_height(), 0.6 * size[1], size)

            # The download that waited for the answer is saved or not; those that came while it
            # waited were refused.
            app.key(key)
            wait_stderr(app, f"{answer} downloads of http://127.0.0.1:47802")
            time.sleep(2)
            self.assertEqual(self.saved(), saved)
            self.assertEqual(app.stderr().count("Downloaded \u201cflood"), len(saved))
            app.screenshot(f"download-flood-{answer.lower()}")
            self.assertEqual(app.geometry()[2:], size)
            self.assertTrue(app.running())
        finally:
            app.kill()

    def test_a_click_in_the_page_gives_it_one_more(self):
        app = self.s.launch("download_click.html")
        try:
            app.wait_window()
            inner = posted(self.s, "ready", timeout=60)[0]["value"]
            wait_stderr(app, "Downloaded \u201cflood.bin\u201d")
            # The user clicks the page's link: its download needs no question.
            menu = app.geometry()[3] - inner
            app.click(200, menu + 200)
            wait_stderr(app, "Downloaded \u201cflood (1).bin\u201d")
            self.assertNotIn("wants to download", app.stderr())
            # The page's next download on its own is asked about.
            wait_stderr(app, "127.0.0.1:47802 wants to download several files")
            self.assertEqual(self.saved(), ["flood (1).bin", "flood.bin"])
        finally:
            app.kill()

    def test_rows_past_three_are_counted_on_one_line(self):
        app = self.s.launch("downloads_many.html")
        try:
            app.wait_window()
            size = app.geometry()[2:]
            deadline = time.monotonic() + 30
            while len(self.saved()) < 6 and time.monotonic() < deadline:
                time.sleep(0.2)
            wait_stderr(app, "Downloaded \u201cflood (5).bin\u201d")
            time.sleep(1)
            self.assertEqual(len(self.saved()), 6)
            app.screenshot("download-rows-counted")
            self.assertEqual(app.geometry()[2:], size)
            self.assertGreater(self.inner_height(), 0.6 * size[1], size)
        finally:
            app.kill()


class SaveAs(unittest.TestCase):
    """"Save Image As" from the context menu asks where, in the file chooser."""

    def setUp(self):
        self.s = session()
        self.folder = self.s.tmp / "Downloads"
        self.saved_env = dict(self.s.env)
        # The chooser keeps its own settings; without a desktop they stay in memory.
        self.s.env["GSETTINGS_BACKEND"] = "memory"

    def tearDown(self):
        self.s.env.clear()
        self.s.env.update(self.saved_env)

    def open_chooser(self):
        results, app = self.s.run_page("save_as.html", keep=True)
        image = results["image"]["value"]
        menu = app.geometry()[3] - image["inner"]
        app.click(int(image["x"]), int(menu + image["y"]), button=3)
        time.sleep(1)
        # Open Image in New Window, Save Image As..., Copy Image, Copy Image Address.
        self.s.xdotool("key", "Down", "Down", "Return")
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            found = self.s.xdotool("search", "--onlyvisible", "--name", "^Save Image As$",
                                   check=False).split()
            if found:
                app.screenshot("save-as-chooser", whole_screen=True)
                self.s.xdotool("windowfocus", "--sync", found[0], check=False)
                return app
            time.sleep(0.2)
        app.screenshot("save-as-no-chooser", whole_screen=True)
        app.kill()
        self.fail("no file chooser titled \"Save Image As\"")

    def saved(self):
        return sorted(p.name for p in self.folder.iterdir()) if self.folder.exists() else []

    def test_the_chosen_name_is_where_the_image_goes(self):
        before = self.saved()
        app = self.open_chooser()
        try:
            # The chooser starts in the download folder with the suggested name.
            self.s.xdotool("key", "ctrl+a")
            self.s.xdotool("type", "chosen.svg")
            self.s.xdotool("key", "Return")
            wait_stderr(app, f"Downloaded \u201cchosen.svg\u201d to {self.folder}")
            self.assertEqual(sorted(set(self.saved()) - set(before)), ["chosen.svg"])
            self.assertIn(b"<rect", (self.folder / "chosen.svg").read_bytes())
        finally:
            app.kill()

    def test_cancel_saves_nothing(self):
        before = self.saved()
        app = self.open_chooser()
        try:
            self.s.xdotool("key", "Escape")
            time.sleep(2)
            self.assertEqual(self.saved(), before)
            self.assertNotIn("download", app.stderr().lower())
            self.assertTrue(app.running())
        finally:
            app.kill()


class Notifications(unittest.TestCase):
    def setUp(self):
        self.s = session()
        self.bus = NotificationsStandIn()
        self.saved_env = dict(self.s.env)
        self.s.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address

    def tearDown(self):
        self.s.env.clear()
        self.s.env.update(self.saved_env)
        self.bus.close()

    def test_the_applications_page_notifies_and_a_click_brings_the_window_forward(self):
        wm = self.s.start_window_manager()
        results, app = self.s.run_page("notify.html", keep=True)
        try:
            self.assertEqual(results["before"].get("value"), "granted", results["before"])
            self.assertEqual(results["queried"].get("value"), "granted", results["queried"])
            self.assertEqual(results["first"].get("value"), "shown", results["first"])
            self.assertEqual(results["second"].get("value"), "shown", results["second"])
            # Asking from a click: granted to the page, refused to a foreign frame inside it.
            menu = app.geometry()[3] - results["inner"]["value"]
            app.click(100, menu + 30)
            self.assertEqual(posted(self.s, "asked")[0]["value"],
                             {"requested": "granted", "permission": "granted"})
            app.click(150, menu + 150)
            self.assertEqual(posted(self.s, "frame_asked")[0]["value"],
                             {"requested": "denied", "permission": "default"})

            shown = self.bus.wait_calls(2, 10, "Notify")
            first, second = shown[0], shown[1]
            self.assertEqual(
                {k: first[k] for k in ("app_icon", "summary", "body", "actions", "hints",
                                       "expire_timeout")},
                {"app_icon": "app.lumex", "summary": "Hello <b>",
                 "body": "1 &amp; 2 &lt;i&gt;",  # the stand-in reads markup: escaped
                 "actions": ["default", "Open"], "hints": {"desktop-entry": "app.lumex"},
                 "expire_timeout": -1})
            self.assertTrue(first["app_name"])
            self.assertEqual(second["summary"], "Second")
            # The page's own close reaches the service.
            app.click(320, menu + 30)
            closes = self.bus.wait_calls(1, 10, "CloseNotification")
            self.assertEqual([c["id"] for c in closes], [second["id"]])

            if wm:
                # The window manager hides the window in its own time (xdotool's --sync does
                # not wait for an unmap): wait for it, as for the showing below.
                self.s.xdotool("windowminimize", app.window)
                self.wait_for(lambda: app.window not in self.visible(),
                              "window hidden after minimising")
            self.bus.clicked(first["id"])
            posted(self.s, "clicked")
            if wm:
                self.wait_for(lambda: app.window in self.visible(), "window shown again")
                self.wait_for(lambda: self.s.xdotool("getactivewindow", check=False)
                              == app.window, "window focused")
            self.bus.closed(first["id"], 2)
            posted(self.s, "closed")
            self.assertTrue(app.running())
        finally:
            app.kill()

    def test_a_foreign_page_is_refused(self):
        results, app = self.s.run_page("notify_elsewhere.html", keep=True)
        try:
            app.click(100, app.geometry()[3] - results["inner"]["value"] + 100)
            self.assertEqual(posted(self.s, "foreign")[0]["value"],
                             {"requested": "denied", "permission": "denied"})
            self.assertEqual(self.bus.calls, [])
        finally:
            app.kill()

    def test_signals_from_another_program_on_the_bus_are_ignored(self):
        results, app = self.s.run_page("notify.html", keep=True)
        spoofer = NotificationsSpoofer(self.bus.address)
        try:
            first, second = self.bus.wait_calls(2, 10, "Notify")[:2]
            # Another program of the user clicks the first (with a focus token of its own) and
            # closes both: the page hears none of it.
            spoofer.clicked(first["id"], token="spoofed-token")
            spoofer.closed(first["id"], 2)
            spoofer.closed(second["id"], 2)
            time.sleep(1.5)
            names = [r.get("name") for r in self.s.results.posted]
            self.assertNotIn("clicked", names)
            self.assertNotIn("closed", names)
            # The service itself still reaches the page.
            self.bus.clicked(first["id"])
            posted(self.s, "clicked")
            self.bus.closed(first["id"], 2)
            posted(self.s, "closed")
            self.assertTrue(app.running())
        finally:
            spoofer.close()
            app.kill()

    def test_signals_are_taken_from_whoever_owns_the_service_now(self):
        # The first service lets a second one take its name over, then stays on the bus.
        self.bus.close()
        self.bus = NotificationsStandIn(replaceable=True)
        self.s.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        results, app = self.s.run_page("notify_again.html", keep=True)
        successor = None
        try:
            first = self.bus.wait_calls(1, 10, "Notify")[0]
            successor = NotificationsStandIn(address=self.bus.address, replace=True)
            # What the first service showed went with it; it can no longer click anything.
            posted(self.s, "closed 1")
            self.bus.clicked(first["id"])
            app.click(100, app.geometry()[3] - results["inner"]["value"] + 100)
            second = successor.wait_calls(1, 10, "Notify")[0]
            self.assertEqual(second["summary"], "number 2")
            self.assertEqual(len(self.bus.wait_calls(1, 0, "Notify")), 1)
            self.bus.clicked(second["id"])  # the same number, from the old owner
            time.sleep(1)
            names = [r.get("name") for r in self.s.results.posted]
            self.assertNotIn("clicked 1", names)
            self.assertNotIn("clicked 2", names)
            successor.clicked(second["id"])
            posted(self.s, "clicked 2")
        finally:
            app.kill()
            if successor is not None:
                successor.close()

    def test_a_flood_is_bounded_in_number_and_length(self):
        results, app = self.s.run_page("notify_many.html", keep=True)
        try:
            self.assertEqual(results["long"].get("value"), "shown", results["long"])
            # 30 a minute reach the service; the page sees the other ten closed at once.
            self.assertEqual(results["burst"].get("value"), {"shown": 39, "closed": 10},
                             results["burst"])
            shown = self.bus.wait_calls(30, 10, "Notify")
            time.sleep(0.5)
            self.assertEqual(len([c for c in self.bus.calls if c["method"] == "Notify"]), 30)
            self.assertEqual(shown[0]["summary"], "t" * 199 + "\u2026")
            self.assertEqual(shown[0]["body"], "b" * 999 + "\u2026")
            self.assertEqual([c["summary"] for c in shown[1:30]],
                             [f"burst {i}" for i in range(29)])
            self.assertTrue(app.running())
        finally:
            app.kill()

    def test_notifications_are_withdrawn_when_their_page_goes(self):
        def navigate(app, inner):
            app.click(100, app.geometry()[3] - inner + 100)

        def reload(app, inner):
            app.key("F5")

        def end_web_process(app, inner):
            for pid in harness.process_tree(app.proc.pid)[1:]:
                try:
                    program = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[0]
                except OSError:
                    continue
                if program.endswith(b"WebKitWebProcess"):
                    os.kill(pid, signal.SIGKILL)

        def close_window(app, inner):
            app.key("ctrl+w")

        for name, leave in [("navigation", navigate), ("reload", reload),
                            ("web process end", end_web_process), ("window closed", close_window)]:
            with self.subTest(name):
                before = len(self.bus.calls)
                results, app = self.s.run_page("notify_leave.html", keep=True)
                try:
                    self.assertEqual(results["shown"].get("value"), ["shown", "shown"], results)
                    ids = [c["id"] for c in self.bus.wait_calls(before + 2, 10)[before:]
                           if c["method"] == "Notify"]
                    self.assertEqual(len(ids), 2)
                    self.assertEqual(self.bus.calls[before + 2:], [])  # nothing withdrawn yet
                    leave(app, results["inner"]["value"])
                    closes = self.bus.wait_calls(before + 4, 10)[before + 2:]
                    self.assertEqual(sorted(c["id"] for c in closes
                                            if c["method"] == "CloseNotification"), ids)
                finally:
                    app.kill()

    def visible(self):
        return self.s.xdotool("search", "--onlyvisible", "--name", f"^{harness.WINDOW_TITLE}$",
                              check=False).split()

    def wait_for(self, check, what, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if check():
                return
            time.sleep(0.1)
        self.fail(f"{what}: not within {timeout}s")


class NotificationsWithoutAService(unittest.TestCase):
    def test_notifications_close_quietly_when_no_one_can_show_them(self):
        s = session()  # its programs run with no session bus
        other = FileManagerStandIn()  # a bus on which no one shows notifications
        saved = s.env["DBUS_SESSION_BUS_ADDRESS"]
        try:
            for name, address in [("no session bus", saved), ("no service", other.address)]:
                with self.subTest(name):
                    s.env["DBUS_SESSION_BUS_ADDRESS"] = address
                    results, app = s.run_page("notify.html", keep=True)
                    try:
                        self.assertEqual(results["before"].get("value"), "granted")
                        self.assertEqual(results["first"].get("value"), "shown", results)
                        self.assertEqual(results["second"].get("value"), "shown", results)
                        posted(s, "closed")
                        self.assertTrue(app.running())
                    finally:
                        app.kill()
        finally:
            s.env["DBUS_SESSION_BUS_ADDRESS"] = saved
            other.close()


if __name__ == "__main__":
    harness.main()
