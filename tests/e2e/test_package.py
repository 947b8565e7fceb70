"""The Debian package, unpacked into a throwaway root and started as the installed application.

scripts/test packages the e2e build with scripts/package (the step that packages a release),
unpacks it with `dpkg-deb -x` into a temporary folder that it removes however the run ends, and
runs this file with the package, that folder and the build tree's program:

    python3 tests/e2e/test_package.py --deb build/e2e/lumex_0.1.0_amd64.deb --root /tmp/root \
        --binary build/e2e/lumex

Nothing is installed on the system: a lumex the user installed stays as it is. That the package
would install here is checked with apt's simulation, which changes nothing.
"""

import os
import re
import struct
import subprocess
import sys
import unittest
from pathlib import Path

import harness
from harness import session

ID = "app.lumex"
DEB = None  # from --deb
ROOT = None  # from --root: the package unpacked


def installed(path):
    """Where the package's `path` (absolute, as installed) is in the throwaway root."""
    return ROOT / path.lstrip("/")


def run(*command, check=True, env=None):
    return subprocess.run(command, capture_output=True, text=True, check=check, timeout=600,
                          env=env)


def png_size(path):
    header = path.read_bytes()[:24]
    return struct.unpack(">II", header[16:24])


def desktop_entry(path):
    return dict(line.split("=", 1) for line in path.read_text().splitlines() if "=" in line)


def xprop(window, *args):
    return subprocess.run(["xprop", "-id", window, *args], env=session().env,
                          capture_output=True, text=True, check=True, timeout=30).stdout


def window_icons(window):
    """The window's _NET_WM_ICON as {(width, height): [ARGB pixel, ...]}."""
    out = xprop(window, "-f", "_NET_WM_ICON", "32c", " = $0+\n", "_NET_WM_ICON")
    values = [int(v) for v in out.split("=", 1)[1].split(",")]
    icons = {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        icons[(width, height)] = values[2:2 + width * height]
        values = values[2 + width * height:]
    return icons


def png_argb(path):
    """The pixels of a PNG as ARGB numbers, decoded by ImageMagick."""
    raw = subprocess.run(["convert", str(path), "-depth", "8", "rgba:-"], capture_output=True,
                         check=True, timeout=30).stdout
    return [(a << 24) | (r << 16) | (g << 8) | b
            for r, g, b, a in struct.iter_unpack("BBBB", raw)]


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.program = installed("/usr/bin/lumex")
        cls.desktop = installed(f"/usr/share/applications/{ID}.desktop")
        cls.metainfo = installed(f"/usr/share/metainfo/{ID}.pavin.metainfo.xml")
        cls.icons = {size: installed(f"/usr/share/icons/hicolor/{size}x{size}/apps/{ID}.png")
                     for size in (32, 128, 256)}
        # Figures for the record, not limits.
        print(f"\nstripped installed program: {cls.program.stat().st_size} bytes; "
              f"package: {DEB.stat().st_size} bytes", file=sys.stderr)

    def test_installs_here_with_nothing_more_to_fetch(self):
        # Everything the package depends on is already on this machine (scripts/setup put it
        # there), so installing it would need no network. A simulation changes nothing.
        done = run("apt-get", "install", "--simulate", "--no-install-recommends",
                   str(DEB.resolve()), check=False,
                   env=dict(os.environ, DEBIAN_FRONTEND="noninteractive", LC_ALL="C"))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        others = [line for line in done.stdout.splitlines()
                  if line.startswith("Inst ") and not line.startswith("Inst lumex ")]
        self.assertEqual(others, [], done.stdout)

    def test_depends_on_runtime_libraries_only(self):
        depends = run("dpkg-deb", "--field", str(DEB), "Depends").stdout
        names = [re.split(r"[\s(]", d.strip())[0] for d in depends.split(",")]
        for library in ("libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libjavascriptcoregtk-4.1-0",
                        "libglib2.0-0", "libpcre2-8-0", "libstdc++6"):
            self.assertIn(library, names)
        self.assertEqual([n for n in names if n.endswith("-dev")], [])

    def test_lintian_reports_no_errors(self):
        done = run("lintian", "--fail-on", "error", str(DEB), check=False)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_installs_a_desktop_application(self):
        self.assertTrue(os.access(self.program, os.X_OK))
        for size, path in self.icons.items():
            self.assertEqual(png_size(path), (size, size), path)
        scalable = installed(f"/usr/share/icons/hicolor/scalable/apps/{ID}.svg")
        self.assertTrue(scalable.read_text().lstrip().startswith("<?xml"))
        man_page = installed("/usr/share/man/man1/lumex.1.gz")
        self.assertIn(".TH LUMEX 1", run("zcat", str(man_page)).stdout)
        entry = desktop_entry(self.desktop)
        self.assertEqual((entry["Exec"], entry["Icon"], entry["StartupWMClass"]),
                         ("lumex", ID, ID))
        # The catalogues are shipped, and the entry and metainfo carry their translations.
        for language in ("de", "es", "fr"):
            self.assertTrue(
                installed(f"/usr/share/locale/{language}/LC_MESSAGES/lumex.mo").is_file())
            self.assertNotEqual(entry.get(f"Comment[{language}]", entry["Comment"]),
                                entry["Comment"], language)
            self.assertIn(f'<summary xml:lang="{language}">', self.metainfo.read_text())
        self.assertEqual([key for key in entry if key.startswith("Name[")], [])
        done = run("desktop-file-validate", str(self.desktop), check=False)
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))
        done = run("appstreamcli", "validate", "--no-net", str(self.metainfo), check=False)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_installed_program_answers_deb_and_its_window_is_the_desktop_entrys(self):
        s = session()
        saved = dict(s.env)
        # The icon theme is looked up under the root's share folder before the system's.
        s.env["XDG_DATA_DIRS"] = f"{installed('/usr/share')}:/usr/local/share:/usr/share"
        try:
            results, app = s.run_page("package.html", keep=True, binary=self.program)
        finally:
            s.env.clear()
            s.env.update(saved)
        try:
            self.assertEqual(results["bundle_type"]["value"], "deb")
            self.assertEqual(results["identifier"]["value"], ID)
            # The desktop entry shows the name the application gives itself (menus, About).
            self.assertEqual(desktop_entry(self.desktop)["Name"], results["name"]["value"])
            # The window's class names the desktop entry that docks group it under.
            wm_class = re.findall(r'"([^"]*)"', xprop(app.window, "WM_CLASS"))
            self.assertEqual(wm_class, [desktop_entry(self.desktop)["StartupWMClass"]] * 2)
            # The window shows the installed icon at its sizes; the 32x32 one pixel for pixel.
            icons = window_icons(app.window)
            self.assertLessEqual({(32, 32), (128, 128), (256, 256)}, set(icons))
            self.assertEqual(icons[(32, 32)], png_argb(self.icons[32]))
        finally:
            app.kill()

    def test_build_tree_program_still_answers_app(self):
        results = session().run_page("package.html", binary=harness.OPTIONS.binary)
        self.assertEqual(results["bundle_type"]["value"], "app")


if __name__ == "__main__":
    for option in ("--deb", "--root"):
        if option not in sys.argv:
            sys.exit(f"test_package: {option} is required")
        at = sys.argv.index(option)
        value = Path(sys.argv[at + 1])
        del sys.argv[at:at + 2]
        if option == "--deb":
            DEB = value
        else:
            ROOT = value
    harness.main()
