"""The accessibility tree of a running application, as a screen reader reads it over AT-SPI.

AccessibilityBus starts a private D-Bus session bus; the desktop's accessibility bus launcher
(at-spi2-core) starts on it when the application asks for the accessibility bus. Reading uses
`gdbus` (libglib2.0-bin), so nothing beyond the Python standard library is imported.
"""

import ast
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from harness import process_tree

ROOT = "/org/a11y/atspi/accessible/root"
REFERENCE = re.compile(r"\('([^']*)', (?:objectpath )?'([^']*)'\)")


def available():
    return all(shutil.which(tool) for tool in ("dbus-daemon", "gdbus")) and Path(
        "/usr/libexec/at-spi-bus-launcher").exists()


class AccessibilityBus:
    """A session bus of its own; env() is the environment an application and gdbus use with it."""

    def __init__(self, base_env):
        self._dir = Path(tempfile.mkdtemp(prefix="lumex-a11y-"))
        self.address = f"unix:path={self._dir / 'bus'}"
        self._env = dict(base_env, DBUS_SESSION_BUS_ADDRESS=self.address)
        self._env.pop("NO_AT_BRIDGE", None)
        self._daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", f"--address={self.address}",
             "--print-address=1"], env=self._env, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, start_new_session=True)
        self._daemon.stdout.readline()  # printed once the bus listens
        self._a11y_address = None

    def env(self):
        return dict(self._env)

    def close(self):
        for pid in reversed(process_tree(self._daemon.pid)):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self._daemon.wait(10)
        self._daemon.stdout.close()
        shutil.rmtree(self._dir, ignore_errors=True)

    # -- reading --------------------------------------------------------------------------
    def _call(self, *args, session=False):
        where = ["--session"] if session else ["--address", self.a11y_address()]
        done = subprocess.run(["gdbus", "call", *where, *args], env=self._env,
                              capture_output=True, text=True, timeout=30)
        if done.returncode != 0:
            raise RuntimeError(f"gdbus {' '.join(args)}: {done.stderr.strip()}")
        return done.stdout.strip()

    def a11y_address(self):
        if self._a11y_address is None:
            out = self._call("--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                             "--method", "org.a11y.Bus.GetAddress", session=True)
            self._a11y_address = ast.literal_eval(out)[0]
        return self._a11y_address

    def children(self, node):
        out = self._call("--dest", node[0], "--object-path", node[1], "--method",
                         "org.a11y.atspi.Accessible.GetChildren")
        return REFERENCE.findall(out)

    def name(self, node):
        out = self._call("--dest", node[0], "--object-path", node[1], "--method",
                         "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible",
                         "Name")
        return ast.literal_eval(out.removeprefix("(<").removesuffix(">,)"))

    def role(self, node):
        out = self._call("--dest", node[0], "--object-path", node[1], "--method",
                         "org.a11y.atspi.Accessible.GetRoleName")
        return ast.literal_eval(out)[0]

    def visible(self, node):
        """Whether the object is visible (AT-SPI state VISIBLE, bit 30): a hidden widget is
        neither drawn nor read."""
        out = self._call("--dest", node[0], "--object-path", node[1], "--method",
                         "org.a11y.atspi.Accessible.GetState")
        # "([uint32 1124073472, 0],)": the first word holds states 0 to 31.
        words = re.findall(r"\d+", out.replace("uint32", "").split("]")[0])
        return bool(words) and bool(int(words[0]) & (1 << 30))

    def showing(self, node):
        """Whether the object is on screen (AT-SPI state SHOWING, bit 25): visible, and so are
        all the widgets that hold it."""
        out = self._call("--dest", node[0], "--object-path", node[1], "--method",
                         "org.a11y.atspi.Accessible.GetState")
        words = re.findall(r"\d+", out.replace("uint32", "").split("]")[0])
        return bool(words) and bool(int(words[0]) & (1 << 25))

    def applications(self, timeout=30):
        """The registered applications' root objects, once at least one has registered."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                apps = self.children(("org.a11y.atspi.Registry", ROOT))
                if apps:
                    return apps
            except RuntimeError:
                if time.monotonic() > deadline:
                    raise
            if time.monotonic() > deadline:
                raise TimeoutError("no application registered with the accessibility registry")
            time.sleep(0.3)

    def walk(self, node, limit=2000, skip_hidden=()):
        """Every object below node, as (role, name, parent's name) tuples, depth first; objects
        of the roles in `skip_hidden` only when visible."""
        found, todo = [], [(node, None)]
        while todo and len(found) < limit:
            current, parent = todo.pop()
            role = self.role(current)
            if role in skip_hidden and not self.visible(current):
                continue
            name = self.name(current)
            found.append((role, name, parent))
            todo.extend((child, name) for child in reversed(self.children(current)))
        return found

    def press(self, node):
        """Carries out the object's first action (a button's click), as a screen reader does."""
        self._call("--dest", node[0], "--object-path", node[1], "--method",
                   "org.a11y.atspi.Action.DoAction", "0")

    def find(self, node, role, name, skip=("document web",), limit=400):
        """The first object on screen below node with this role and name, or None. Objects of the
        roles in `skip` (the page's own tree) are not searched below."""
        todo, seen = [node], 0
        while todo and seen < limit:
            current = todo.pop()
            seen += 1
            current_role = self.role(current)
            if current_role == role and self.name(current) == name and self.showing(current):
                return current
            if current_role in skip and current is not node:
                continue
            todo.extend(reversed(self.children(current)))
        return None

    def walk_nodes(self, node, limit=2000):
        """Every object below node, as (role, name, object) tuples, depth first."""
        found, todo = [], [node]
        while todo and len(found) < limit:
            current = todo.pop()
            found.append((self.role(current), self.name(current), current))
            todo.extend(reversed(self.children(current)))
        return found
