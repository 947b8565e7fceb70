"""Asked-for devices: the application's own page asks for the microphone and the user answers in
a bar above the page (here through the accessibility tree, as a screen reader would); the answer
holds across a restart until the user takes it back. Foreign pages and frames are refused without
a question, and navigator.permissions answers what the next request gets, never "granted" for a
foreign page. The e2e program has the engine's fake camera and microphone."""

import json
import os
import time
import unittest

import atspi
import harness
from harness import APP_ORIGIN, FOREIGN_ORIGIN, session


def posted(name, timeout=30):
    got = session().results.wait_for(lambda got: any(r.get("name") == name for r in got), timeout)
    return [r for r in got if r.get("name") == name][-1]


class Devices(unittest.TestCase):
    def setUp(self):
        if not atspi.available():
            self.skipTest("at-spi2-core, dbus-daemon or gdbus is not installed")
        self.s = session()
        self.saved = dict(self.s.env)
        self.bus = atspi.AccessibilityBus(self.saved)
        self.s.env.clear()
        self.s.env.update(self.bus.env())
        self.answers = self.s.tmp / "data" / "app.lumex" / "permissions.json"
        if self.answers.exists():
            self.answers.unlink()
        self.app = None

    def tearDown(self):
        if self.app is not None:
            self.app.kill()
        self.s.env.clear()
        self.s.env.update(self.saved)
        self.bus.close()

    def launch(self, page):
        if self.app is not None:
            self.app.kill()
        self.app = self.s.launch(page)
        self.app.wait_window()
        self.root = None

    def button(self, name):
        """The visible button of the window called `name`, or None."""
        if self.root is None:
            apps = {self.bus.name(root): root for root in self.bus.applications()}
            self.root = apps["PAVIN"]
        return self.bus.find(self.root, "push button", name)

    def wait_button(self, name, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.button(name)
            if found is not None:
                return found
            time.sleep(0.2)
        self.fail(f"no visible {name!r} button within {timeout}s")

    def wait_label(self, text, timeout=20):
        deadline = time.monotonic() + timeout
        while self.root is None or self.bus.find(self.root, "label", text) is None:
            self.button("Allow")  # finds the application's root
            if time.monotonic() > deadline:
                self.fail(f"no label {text!r} within {timeout}s")
            time.sleep(0.2)

    def write_answers(self, origins):
        self.answers.parent.mkdir(parents=True, exist_ok=True)
        self.answers.write_text(json.dumps({"version": 1, "origins": origins}))

    def remembered(self):
        return json.loads(self.answers.read_text())["origins"] if self.answers.exists() else {}

    def test_an_allowed_microphone_gives_audio_only_and_holds_until_forgotten(self):
        self.launch("devices.html")
        self.assertEqual(posted("before")["value"],
                         {"microphone": "prompt", "camera": "prompt", "notifications": "granted"})
        allow = self.wait_button("Allow")
        self.assertNotIn("audio", [r.get("name") for r in self.s.results.posted])
        self.bus.press(allow)
        # Two requests at once: the one answer settles both, with an audio track each.
        self.assertEqual(posted("audio")["value"], [["audio"], ["audio"]])
        self.assertEqual(posted("after")["value"],
                         {"microphone": "granted", "camera": "prompt", "notifications": "granted"})
        self.assertEqual(self.remembered(), {APP_ORIGIN: {"microphone": "allow"}})
        self.assertEqual(self.answers.stat().st_mode & 0o777, 0o600)
        self.assertIsNone(self.button("Allow"))

        # The next start: no question; the bar says the answer counted and offers to forget it.
        self.launch("devices.html")
        self.assertEqual(posted("before")["value"]["microphone"], "granted")
        self.assertEqual(posted("audio")["value"], [["audio"], ["audio"]])
        self.bus.press(self.wait_button("Forget"))
        self.assertIsNone(self.button("Allow"))
        deadline = time.monotonic() + 10
        while self.remembered() and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.remembered(), {})

        self.launch("devices.html")
        self.assertEqual(posted("before")["value"]["microphone"], "prompt")
        self.wait_button("Allow")

    def test_a_denied_microphone_is_refused_now_and_after_a_restart(self):
        # Keyboard users answer with Alt and the underlined letter, once the page declines the key.
        self.launch("devices.html")
        self.wait_button("Deny")
        self.app.key("alt+d")
        self.assertEqual(posted("audio")["value"], ["NotAllowedError", "NotAllowedError"])
        self.assertEqual(posted("after")["value"]["microphone"], "denied")
        self.assertEqual(self.remembered(), {APP_ORIGIN: {"microphone": "deny"}})

        # Refused without a question. (Until the page has asked, the engine shows it a refusal as
        # "prompt", so that a page cannot tell it was refused before.)
        self.launch("devices.html")
        self.assertNotEqual(posted("before")["value"]["microphone"], "granted")
        self.assertEqual(posted("audio")["value"], ["NotAllowedError", "NotAllowedError"])
        self.assertEqual(posted("after")["value"]["microphone"], "denied")
        self.wait_button("Forget")
        self.assertIsNone(self.button("Allow"))

    def test_a_page_that_goes_away_mid_question_leaves_no_question_and_no_answer(self):
        self.launch("devices_leave.html")
        posted("asked")
        self.wait_button("Allow")
        self.s.stash = b"leave"
        self.assertEqual(posted("arrived")["value"], "prompt")
        self.assertIsNone(self.button("Allow"))
        self.assertEqual(self.remembered(), {})

    def test_a_question_names_only_what_the_user_has_not_answered(self):
        self.write_answers({APP_ORIGIN: {"microphone": "allow"}})
        self.launch("devices_more.html")
        self.wait_label(f"{APP_ORIGIN} wants to use your camera.")
        self.bus.press(self.wait_button("Allow"))
        self.assertEqual(posted("both")["value"], ["audio", "video"])
        self.wait_label(f"{APP_ORIGIN} wants to know your location.")
        self.bus.press(self.wait_button("Deny"))
        self.assertEqual(posted("location")["value"], 1)  # PERMISSION_DENIED
        self.assertEqual(self.remembered(), {
            APP_ORIGIN: {"microphone": "allow", "camera": "allow", "location": "deny"}})

    def test_closing_the_window_mid_question_ends_cleanly(self):
        self.launch("devices.html")
        self.wait_button("Allow")
        self.app.key("ctrl+w")
        self.assertEqual(self.app.wait_exit(), 0)
        self.assertEqual(self.remembered(), {})

    def test_foreign_pages_and_frames_are_refused_without_a_question(self):
        # Even with the application's origin allowed, and a foreign origin written into the file.
        self.write_answers({
            APP_ORIGIN: {"microphone": "allow", "location": "allow"},
            FOREIGN_ORIGIN: {"microphone": "allow", "camera": "allow", "location": "allow"}})
        for page, name in (("devices_elsewhere.html", "foreign"), ("devices_frame.html", "frame")):
            with self.subTest(page=page):
                self.launch(page)
                value = posted(name)["value"]
                self.assertEqual(value["audio"], "NotAllowedError", value)
                self.assertEqual(value["location"], 1, value)  # PERMISSION_DENIED
                states = value["states"]
                self.assertNotEqual(states["microphone"], "granted", value)
                self.assertNotEqual(states["camera"], "granted", value)
                # A frame's query names the page's origin, not the frame's: for notifications
                # the frame reads the page's answer. Only a foreign page can be told apart (the
                # engine shows it the refusal as "prompt").
                if name == "foreign":
                    self.assertNotEqual(states["notifications"], "granted", value)
                self.assertIsNone(self.button("Allow"))
                self.assertIsNone(self.button("Forget"))


if __name__ == "__main__":
    harness.main()
