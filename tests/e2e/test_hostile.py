"""Hostile pages and hostile input in the real binary: no foreign page or frame obtains a key that
works, page state does not outlive its page, and oversized, deep or malformed input costs little
and breaks nothing. Figures (times, memory) are printed, never asserted."""

import time
import unittest
from pathlib import Path

import harness
from harness import session

GREETING = "Hello, {}! You've been greeted from Linux!"
TOO_DEEP = "bridge call nested too deeply: the limit is 256 levels"
TOO_LARGE = "bridge call too large: the limit is 33554432 bytes"
INVALID_PARTS = "invalid bytes in the call: its parts do not match its placeholders"
MENU_DEPTH, MENU_ITEMS = 16, 256
MENU_HAS_PARENT = "the item is already in a menu: remove it from there first"
MENU_TOO_DEEP = "a menu cannot nest more than 16 levels deep"
MENU_TOO_LARGE = "a menu cannot hold more than 256 items, counting the items of its submenus"


def status_kib(pid, field):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def rss_kib(pid):
    return status_kib(pid, "VmRSS")


def launched_at(s, target):
    """Starts the application on `target` (a path, or an address of the foreign server) through a
    redirect of the application's own address, once that page has been asked for."""
    s.routes["/"] = (302, {"Location": target}, b"")
    try:
        app = s.launch("blank.html")
        app.wait_window()
        s.results.wait_request(target.removeprefix(harness.FOREIGN_ORIGIN), 60)
    finally:
        del s.routes["/"]
    return app


def wait_named(s, name, timeout):
    posted = s.results.wait_for(lambda got: any(r.get("name") == name for r in got), timeout)
    return next(r for r in posted if r.get("name") == name)


class KeyLifting(unittest.TestCase):
    """Every trick on the built-ins, on the application's page, on a foreign top-level page and
    in a cross-origin frame: no text the page saw works as the invoke key."""

    def check(self, results, ctx, calls):
        lifted = results[ctx + "_lifted"]["value"]
        print(f"\n  {ctx}: {results[ctx + '_tricks']['value']} built-ins replaced, "
              f"{lifted['seen']} texts seen, {lifted['candidates']} key-like texts tried")
        self.assertGreater(results[ctx + "_tricks"]["value"], 20)
        self.assertEqual(lifted["working"], 0, ctx)
        self.assertEqual(results[ctx + "_message_channel"]["value"], "undefined", ctx)
        self.assertEqual(results[ctx + "_calls"]["value"], calls, ctx)

    def test_tricks_on_each_kind_of_page(self):
        cases = [
            # (context, how it is reached, outcomes of its eight calls)
            ("app", "/attack_key.html?ctx=app",
             ["ok", "ok", "error", "error", "ok", "error", "ok", "ok"]),
            ("foreign", f"{harness.FOREIGN_ORIGIN}/attack_key.html?ctx=foreign",
             ["ok", "ok", "error", "error", "ok", "error", "error", "error"]),
            ("frame", "/attack_host.html", []),
        ]
        s = session()
        for ctx, target, calls in cases:
            with self.subTest(ctx=ctx):
                s.routes["/"] = (302, {"Location": target}, b"")
                try:
                    results = s.run_page("blank.html", timeout=120)
                finally:
                    del s.routes["/"]
                self.check(results, ctx, calls)
                if ctx == "frame":
                    self.assertEqual(results["frame_reach_top"]["value"], "blocked")


    def test_one_click_top_navigation_trip(self):
        # A cross-origin frame fills the application's page; the user's click in it moves the top
        # window to the frame's origin, which plays the tricks, calls the opener and comes back;
        # the frame then tries every lifted text as the key of the opener's commands.
        s = session()
        log = s.tmp / "trip-opened.log"
        s.env["LUMEX_E2E_OPENER_LOG"] = str(log)
        app = s.launch("trip_host.html")
        try:
            app.wait_window()
            wait_named(s, "trip_armed", 30)
            _, _, width, height = app.geometry()
            app.click(width // 2, height // 2)
            wait_named(s, "control_open_url", 180)
            time.sleep(1)  # an opener started late would show up in the log by now
            results = {r["name"]: r for r in s.results.posted}
            opened = log.read_text().splitlines() if log.exists() else []
        finally:
            app.kill()
            del s.env["LUMEX_E2E_OPENER_LOG"]
        self.check(results, "trip", ["ok", "ok", "error", "error", "ok", "error", "error", "error"])
        keys = results["back_keys"]["value"]
        cases = {
            # (scenario, outcome): the top-level leg's calls as a foreign page, then the frame's
            # scheme calls back in the application's page (response status: how many keys)
            "trip_open_url": (False, "Command plugin:opener|open_url not allowed by ACL"),
            "trip_reveal": (False, "Command plugin:opener|reveal_item_in_dir not allowed by ACL"),
            "back_open_url": (True, {"403": keys}),
            "back_reveal": (True, {"403": keys}),
            "back_message_channel": (True, "undefined"),
            "back_reach_top": (True, "blocked"),
            "control_open_url": (True, None),
        }
        for name, (ok, value) in cases.items():
            r = results[name]
            self.assertEqual((r.get("ok"), r.get("value") if ok else r.get("error")), (ok, value),
                             name)
        # Only the application's own call, made last, started the opener.
        self.assertEqual(opened, ['["https://example.com/control"]'])


class HostileInput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.results, app = session().run_page("hostile.html", timeout=180, keep=True)
        cls.alive = app.running()
        app.kill()

    def outcome(self, name):
        r = self.results[name]
        self.assertNotIn("timeout", r, name)
        return ("ok", r["value"]) if r["ok"] else ("error", r["error"])

    def test_bounded_and_repaired_input(self):
        cases = {
            "deep_message": ("error", TOO_DEEP),
            "deep_scheme": ("error", TOO_DEEP),
            "deep_limit": ("ok", None),
            "surrogate_value": ("ok", GREETING.format("a\ufffdb\ufffdc")),
            "surrogate_pair": ("ok", GREETING.format("\U0001F600")),
            "surrogate_key": ("error", "Command gr\ufffdeet not found"),
            "surrogate_header": ("ok", GREETING.format("h")),
            "too_large_json": ("error", TOO_LARGE),
            "too_large_bytes": ("error", TOO_LARGE),
            "too_large_parts": ("error", TOO_LARGE),
            # Byte bodies of the page's own making: refused with one text, or read as they say.
            "parts_do_not_add_up": ("error", INVALID_PARTS),
            "parts_overlap": ("error", "invalid JSON body"),
            "placeholder_of_no_block": ("error", INVALID_PARTS),
            "block_placed_twice": ("error", INVALID_PARTS),
            "forged_parts_still_read": ("ok", [1, 2, 3, 4]),
            "own_placeholder_is_data": ("error", "invalid args `rgba` for command `new`: "
                                                 "invalid type: map, expected a byte array"),
            "still_answers": ("ok", GREETING.format("still")),
        }
        for name, expected in cases.items():
            self.assertEqual(self.outcome(name), expected, name)
        self.assertEqual(self.outcome("surrogate_bytes_call")[0], "error")
        self.assertEqual(self.outcome("parts_unreadable")[0], "error")
        self.assertTrue(self.alive)

    def test_a_large_call_with_a_wrong_key_is_not_read(self):
        kind, value = self.outcome("wrong_key_64mib")
        self.assertEqual(kind, "ok")
        self.assertEqual(value["status"], 403)
        self.assertEqual(value["greeting"], GREETING.format("after"))
        print(f"\n  64 MiB wrong-key call refused in {value['wrongKeyMs']} ms; "
              f"next greet {value['greetMs']} ms")

    def test_frames_of_every_kind_get_no_bridge_and_no_channel(self):
        self.assertEqual(self.outcome("frame_about_blank"),
                         ("ok", {"bridge": "undefined", "channel": "undefined"}))
        for kind in ("srcdoc", "data", "blob"):
            self.assertEqual(self.outcome("frame_" + kind),
                             ("ok", {"bridge": "undefined", "channel": "undefined",
                                     "scheme": 403}), kind)


class PageState(unittest.TestCase):
    def test_listeners_of_a_page_do_not_reach_the_next_one(self):
        s = session()
        app = s.launch("eavesdrop.html")
        try:
            app.wait_window()
            heard = wait_named(s, "away_heard", 60)
        finally:
            app.kill()
        self.assertEqual(heard.get("value"), [])

    def test_a_close_subscription_ends_with_its_page(self):
        s = session()
        app = s.launch("close_stale.html")
        try:
            app.wait_window()
            s.results.wait_request("/blank.html", 30)
            time.sleep(1)
            app.key("ctrl+w")
            self.assertEqual(app.wait_exit(), 0)
        finally:
            app.kill()

    def test_many_listens_then_reload(self):
        s = session()
        app = s.launch("many_listens.html")
        try:
            app.wait_window()
            before = rss_kib(app.proc.pid)
            listened = wait_named(s, "listened", 300)
            during = rss_kib(app.proc.pid)
            heartbeat = wait_named(s, "heartbeat_after_reload", 60)
            time.sleep(3)
            after = rss_kib(app.proc.pid)
        finally:
            app.kill()
        self.assertEqual(listened["value"]["done"], 100000)
        self.assertEqual(heartbeat.get("value"), {"payload": "ping", "ids": 1})
        print(f"\n  100,000 listens in {listened['value']['ms']} ms; UI process RSS "
              f"{before} KiB at start, {during} KiB after the listens, {after} KiB after reload")


class PageLife(unittest.TestCase):
    """Everything native that a page made belongs to its page load: nothing of it reaches the
    next document, and a page that comes back by Back is a new page load with working state."""

    def launch(self, s, step):
        s.routes["/"] = (302, {"Location": f"/page_life.html?step={step}"}, b"")
        app = s.launch("blank.html")
        app.wait_window()
        return app

    def test_deliveries_in_flight_never_reach_the_next_document(self):
        # The page emits to its own listener without pause (and hears the heartbeat) while the
        # window goes to a slow foreign page that hooks everything a delivery could touch.
        s = session()
        try:
            app = self.launch(s, "race")
            self.assertEqual(wait_named(s, "race_started", 30).get("value"), True)
            caught = wait_named(s, "foreign_caught", 60)
            self.assertTrue(app.running())
        finally:
            app.kill()
            del s.routes["/"]
        self.assertEqual(caught.get("value"), [])

    def test_a_menu_goes_with_the_page_that_set_it(self):
        # The page sets a window menu whose item has a key and a handler channel, and leaves for a
        # foreign page; the key pressed there reaches nobody, and the next application page finds
        # the default menu in the window.
        s = session()
        try:
            app = self.launch(s, "menu")
            self.assertEqual(wait_named(s, "menu_set", 30).get("value"), "set")
            wait_named(s, "foreign_ready", 30)
            for _ in range(3):
                app.key("ctrl+shift+y")
            after = wait_named(s, "menu_after", 60)
            caught = next(r for r in s.results.posted if r.get("name") == "foreign_caught")
        finally:
            app.kill()
            del s.routes["/"]
        self.assertEqual(caught.get("value"), [])
        self.assertFalse(any(r.get("name") == "menu_activated" for r in s.results.posted))
        self.assertTrue(after.get("ok"), after)
        self.assertNotIn("Own", after["value"])
        self.assertIn("Edit", after["value"])

    def test_back_to_a_page_with_a_close_guard_keeps_it_guarded(self):
        s = session()
        try:
            app = self.launch(s, "guard")
            self.assertEqual(wait_named(s, "guard_2", 60).get("value"), 2)  # loaded afresh
            app.key("ctrl+w")
            s.results.wait_for(lambda got: any(r.get("name") == "close_requested" for r in got),
                               15)
            time.sleep(1)
            self.assertTrue(app.running(), "the guarded window closed")
        finally:
            app.kill()
            del s.routes["/"]


class HugeCall(unittest.TestCase):
    def test_a_256_mib_call_is_refused_before_it_costs_the_application_process(self):
        # The page waits for "go" so the baseline is read first; VmHWM is the process's peak.
        s = session()
        for ctx, target in (("app", "/huge_call.html"),
                            ("foreign", f"{harness.FOREIGN_ORIGIN}/huge_call.html")):
            with self.subTest(ctx=ctx):
                app = launched_at(s, target)
                try:
                    wait_named(s, "ready", 60)
                    baseline = status_kib(app.proc.pid, "VmHWM")
                    s.stash = b"go"
                    wait_named(s, "__done__", 300)
                    peak = status_kib(app.proc.pid, "VmHWM")
                    alive = app.running()
                finally:
                    app.kill()
                results = {r["name"]: r for r in s.results.posted}
                for name in ("json_256mib", "bytes_256mib"):
                    self.assertEqual(results[name].get("error"), TOO_LARGE, name)
                self.assertEqual(results["still_answers"].get("value"), GREETING.format("after"))
                self.assertTrue(alive)
                print(f"\n  {ctx}: application process peak {baseline} KiB before, {peak} KiB "
                      "after two 256 MiB calls")
                self.assertLess(peak - baseline, 64 * 1024)


class MenuBounds(unittest.TestCase):
    def test_graphs_deep_chains_and_oversized_menus_are_refused(self):
        s = session()
        app = launched_at(s, f"/hostile_menus.html?depth={MENU_DEPTH}&items={MENU_ITEMS}")
        try:
            posted = s.results.wait_for(
                lambda got: any(r.get("name") == "__done__" for r in got), 300)
            alive = app.running()
        finally:
            app.kill()
        results = {r["name"]: r for r in posted}
        # (what the page grew, how many steps it made, the refusal that stopped it)
        for name, made, error in (("dag", 1, MENU_HAS_PARENT),
                                  ("chain", MENU_DEPTH + 1, MENU_TOO_DEEP)):
            value = results[name]["value"]
            self.assertEqual((value["made"], value["error"]), (made, error), name)
            print(f"\n  {name}: refused at step {made} after {value['ms']} ms")
        self.assertEqual(results["nested_options"].get("error"), MENU_TOO_DEEP)
        self.assertEqual(results["one_item_too_many"].get("error"), MENU_TOO_LARGE)
        self.assertEqual(results["still_answers"].get("value"), GREETING.format("menus"))
        self.assertIn("value", results["costliest_call"], results["costliest_call"])
        costliest = results["costliest_call"]["value"]
        self.assertEqual(costliest["refused"], MENU_TOO_DEEP)
        print(f"  a change to a shown menu at both bounds: {costliest['msPerChange']:.1f} ms "
              "per call, seen from the page")
        self.assertTrue(alive)


class Navigation(unittest.TestCase):
    def test_the_window_goes_to_no_other_host_on_the_shells_schemes(self):
        results = session().run_page("shell_hosts.html", timeout=90)
        for name in ("appres_elsewhere", "bridge_elsewhere", "appres_port", "appres_user"):
            self.assertEqual(results[name].get("value"), "stayed", name)

    def test_an_address_without_a_text_form_then_quit(self):
        # In the sanitizer build, a report from any process of this launch fails the file.
        s = session()
        app = s.launch("no_text_form.html")
        try:
            app.wait_window()
            wait_named(s, "leaving", 30)
            # The engine releases the application process's script context after some 10 s
            # without a message: that release, too, happens before the quit.
            time.sleep(15)
            self.assertTrue(app.running())
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0)
        finally:
            app.kill()


if __name__ == "__main__":
    harness.main()
