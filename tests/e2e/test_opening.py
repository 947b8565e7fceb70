"""Opening outside the application: the link-click scripts, open_url, shell open and reveal, as a
page reaches them. The system opener is the recording stand-in (record-opener), so every start
shows up as one JSON line; "firefox" is a stand-in on PATH; the file manager is a stand-in
service on a private session bus."""

import json
import os
import stat
import tempfile
import time
import unittest
from pathlib import Path

import harness
from dbus_standin import FileManagerStandIn, NotificationsStandIn
from harness import session

RECORDER = Path(__file__).resolve().parent / "record-opener"

NOT_FOUND = "No such file or directory"
REGEX_REFUSAL = ("Scoped command argument at position 0 was found, but failed regex validation "
                 "^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+")


class Opening(unittest.TestCase):
    def setUp(self):
        self.s = session()
        self.dir = Path(tempfile.mkdtemp(prefix="lumex-opening-"))
        self.log = self.dir / "opened.log"
        bin_dir = self.dir / "bin"
        bin_dir.mkdir()
        firefox = bin_dir / "firefox"
        firefox.write_text(f'#!/bin/sh\nexec "{RECORDER}" firefox "$@"\n')
        firefox.chmod(firefox.stat().st_mode | stat.S_IXUSR)
        self.saved_env = dict(self.s.env)
        self.s.env["LUMEX_E2E_OPENER_LOG"] = str(self.log)
        self.s.env["PATH"] = f"{bin_dir}:{self.s.env.get('PATH', '/usr/bin:/bin')}"

    def tearDown(self):
        self.s.env.clear()
        self.s.env.update(self.saved_env)
        self.s.routes.pop("/reveal.json", None)
        for path in sorted(self.dir.rglob("*"), reverse=True):
            path.unlink() if not path.is_dir() or path.is_symlink() else path.rmdir()
        self.dir.rmdir()

    def opened(self, count, timeout=10, settle=1.0):
        """The argument lists the opener stand-ins recorded, once `count` have arrived and no
        more came for `settle` seconds, sorted (the commands run in parallel)."""
        deadline = time.monotonic() + timeout
        lines = []
        while time.monotonic() < deadline:
            lines = self.log.read_text().splitlines() if self.log.exists() else []
            if len(lines) >= count:
                break
            time.sleep(0.05)
        time.sleep(settle)
        lines = self.log.read_text().splitlines() if self.log.exists() else []
        return sorted(json.loads(line) for line in lines)

    def reveal_paths(self):
        folder = self.dir / "files"
        (folder / "sub").mkdir(parents=True)
        (folder / "a b.txt").write_text("x")
        paths = {
            "existing": [str(folder / "sub" / ".." / "a b.txt"), str(folder / "sub")],
            "missing": [str(folder / "sub"), str(folder / "missing.txt")],
        }
        self.s.routes["/reveal.json"] = (200, {"Content-Type": "application/json"},
                                         json.dumps(paths).encode())
        real = folder.resolve()
        return [(real / "a b.txt").as_uri(), (real / "sub").as_uri()]

    def test_link_clicks_go_out_once_through_the_right_command(self):
        results, app = self.s.run_page("links.html", keep=True)
        try:
            taken = {name: r.get("value") for name, r in results.items() if name != "real_link"}
            self.assertEqual(taken, {
                "cross_blank_child": True,      # shell script, walking up from a child element
                "cross_plain": False,           # left to the web view
                "cross_plain_ctrl": True,       # opener script
                "cross_plain_shift": True,
                "cross_plain_ctrl_alt": False,
                "cross_plain_ctrl_meta": False,
                "cross_plain_ctrl_middle": False,
                "same_blank": True,             # shell script has no origin test
                "same_plain_ctrl": False,       # opener script skips its own origin
                "shadow_blank": True,           # only the opener script sees into the shadow tree
                "ftp_blank": False,
                "file_blank": False,
            })
            self.assertEqual(self.opened(5), [
                ["http://127.0.0.1:47801/same-blank"],
                ["http://127.0.0.1:47802/blank"],
                ["http://127.0.0.1:47802/shadow"],
                ["http://example.com:47802/a%20b"],
                ["http://example.com:47802/a%20b"],
            ])

            # A real click on a cross-origin "_blank" link is sent once.
            self.log.unlink()
            rect = results["real_link"]["value"]
            menu = app.geometry()[3] - rect["inner"]
            app.click(int(rect["x"] + rect["width"] / 2),
                      int(menu + rect["y"] + rect["height"] / 2))
            self.assertEqual(self.opened(1), [["http://127.0.0.1:47802/real-click"]])
            self.assertTrue(app.running())
        finally:
            app.kill()

    def test_commands_answer_with_null_or_their_exact_error_text(self):
        self.reveal_paths()
        results = self.s.run_page("commands.html")
        ok = {"ok": True, "value": None}
        expected = {
            "url_https": ok,
            "url_mailto_bare": ok,
            "url_tel": ok,
            "url_object": ok,
            "url_file": "Not allowed to open url file:///etc/passwd",
            "url_script": "Not allowed to open url javascript:alert(1)",
            "url_upper_scheme": "Not allowed to open url HTTPS://example.com",
            "url_space": "Not allowed to open url https://example.com/a b",
            "url_newline": "Not allowed to open url https://example.com/\n--new-window",
            "url_tab": "Not allowed to open url https://example.com\t/x",
            "url_no_text_form": "Not allowed to open url https:/.//a",
            "url_with_safari": "Not allowed to open url https://example.com with Safari",
            "url_missing": "invalid args `url` for command `open_url`: command open_url missing "
                           "required key url",
            "shell_ok": ok,
            "shell_one_char": REGEX_REFUSAL,
            "shell_two_chars": ok,
            "shell_tel_two": ok,
            "shell_tel_one": REGEX_REFUSAL,
            "shell_mailto_one": REGEX_REFUSAL,
            "shell_upper": REGEX_REFUSAL,
            "shell_firefox": ok,
            "shell_opera": "invalid args `with` for command `open`: unknown program Opera",
            # A known program that has nothing installed here fails; it never opens nothing.
            "shell_safari": "Scoped shell IO error: Safari is not installed",
            "reveal_missing": NOT_FOUND,
            "reveal_string": "invalid args `paths` for command `reveal_item_in_dir`: invalid "
                             "type: string \"/tmp\", expected a sequence",
            "reveal_existing": ok,  # no session bus here: the folder is opened instead
            "open_path": "Command plugin:opener|open_path not allowed by ACL",
            "shell_execute": "Command plugin:shell|execute not allowed by ACL",
        }
        got = {}
        for name, result in results.items():
            got[name] = ok if result.get("ok") and result.get("value") is None else (
                result.get("error") if result.get("ok") is False else result)
        self.assertEqual(got, {name: value for name, value in expected.items()})
        folder = (self.dir / "files").resolve().as_uri() + "/"
        self.assertEqual(self.opened(9), [
            [folder],
            ["firefox", "https://ff.example/"],
            ["https://ab"],
            ["https://ab.example/path"],
            ["https://example.com/a?b=1#c"],
            ["https://example.com/x%20y"],
            ["mailto:"],
            ["tel:+3312345678"],
            ["tel:12"],
        ])

    def test_reveal_asks_the_file_manager_for_canonical_file_uris(self):
        uris = self.reveal_paths()
        bus = FileManagerStandIn()
        try:
            self.s.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
            results = self.s.run_page("reveal.html")
            self.assertEqual(results["reveal"].get("value", "missing"), None, results["reveal"])
            self.assertEqual(bus.wait_calls(1, 10), [{"uris": uris, "startup_id": ""}])
        finally:
            bus.close()
        self.assertFalse(os.path.exists("/.flatpak-info"))

    def test_reveal_without_a_file_manager_opens_the_folder(self):
        self.reveal_paths()
        folder = (self.dir / "files").resolve().as_uri() + "/"
        # No session bus at all, then a bus where no file manager runs (a notification service
        # only): the folder that holds both files is opened once, and the call succeeds.
        for bus in (None, NotificationsStandIn()):
            try:
                if bus:
                    self.s.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
                if self.log.exists():
                    self.log.unlink()
                results = self.s.run_page("reveal.html")
                self.assertEqual(results["reveal"].get("value", "missing"), None, results)
                self.assertEqual(self.opened(1), [[folder]])
            finally:
                if bus:
                    bus.close()


if __name__ == "__main__":
    harness.main()
