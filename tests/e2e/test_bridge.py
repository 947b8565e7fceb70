"""The page bridge in the real binary: greet, refusals and not-found texts, payload encoding,
the bridge object's fixed members, forged keys, the content-policy fallback and foreign origins."""

import re
import unittest

import harness
from harness import session

GREETING = "Hello, {}! You've been greeted from Linux!"
FRAME = "invalid args `name` for command `greet`: "
MISSING = FRAME + "command greet missing required key name"
BYTES = FRAME + "command greet expected a value for key name but the IPC call used a bytes payload"


def refused(key):
    return f"Command {key} not allowed by ACL"


class Bridge(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.results, app = session().run_page("bridge.html", keep=True)
        cls.stderr = app.stderr()
        app.kill()

    def outcome(self, name):
        r = self.results[name]
        self.assertNotIn("timeout", r, name)
        return ("ok", r["value"]) if r["ok"] else ("error", r["error"])

    def test_greet_answers_and_argument_errors(self):
        cases = {
            "greet_world": ("ok", GREETING.format("World")),
            "greet_empty": ("ok", GREETING.format("")),
            "greet_special": ("ok", GREETING.format("q\"b\\s\nn é 世")),
            "greet_extra": ("ok", GREETING.format("W")),
            "greet_default_payload": ("error", MISSING),
            "greet_number": ("error", FRAME + "invalid type: integer `5`, expected a borrowed string"),
            "greet_null": ("error", FRAME + "invalid type: null, expected a borrowed string"),
            "greet_missing": ("error", MISSING),
            "greet_array": ("error", BYTES),  # an array as the whole payload is raw bytes
            "greet_string": ("error", MISSING),
            "greet_upper": ("error", "Command Greet not found"),
            "greet_space": ("error", "Command greet  not found"),
        }
        for name, expected in cases.items():
            self.assertEqual(self.outcome(name), expected, name)

    def test_payload_encoding(self):
        cases = {
            "greet_map": ("ok", GREETING.format("from a map")),
            "greet_uint8_member": ("error", FRAME + "invalid type: sequence, expected a borrowed string"),
            "greet_buffer_member": ("error", FRAME + "invalid type: sequence, expected a borrowed string"),
            "greet_converted": ("ok", GREETING.format("converted")),
            "greet_arraybuffer": ("error", BYTES),
            "greet_typed_array": ("error", BYTES),
        }
        for name, expected in cases.items():
            self.assertEqual(self.outcome(name), expected, name)
        kind, text = self.outcome("greet_unserialisable")
        self.assertEqual(kind, "error")
        self.assertIn("BigInt", text)
        self.assertEqual(self.outcome("in_flight"), ("ok", True))
        self.assertEqual(self.outcome("nested_calls"),
                         ("ok", [GREETING.format(n) for n in ("outer", "inner")] +
                          ["TypeError", GREETING.format("after")]))

    def test_admission_and_not_found_texts(self):
        cases = {
            "refused_close": ("error", refused("plugin:window|close")),
            "refused_unknown_family": ("error", refused("plugin:nosuch|thing")),
            "refused_case": ("error", refused("plugin:window|TITLE")),
            "print_refused": ("error", refused("plugin:webview|print")),
            "admitted_title": ("ok", "PAVIN.APP"),
            "admitted_version": ("ok", "0.1.0"),
            "admitted_name": ("ok", "PAVIN"),
            "admitted_webviews": ("ok", [{"windowLabel": "main", "label": "main"}]),
            "not_found_listener": ("error", "Command register_listener not found"),
            "not_found_devtools": ("error", "Command internal_toggle_devtools not found"),
            "not_found_tray": ("error", "plugin tray not found"),
            "not_found_app": ("error", "Command foo not found"),
            "bad_label": ("error", "window not found: other"),
            # The data id travels as an extra header: the fetch looked it up.
            "headers_travel": ("error", "data not found"),
        }
        for name, expected in cases.items():
            self.assertEqual(self.outcome(name), expected, name)

    def test_bridge_object(self):
        self.assertEqual(self.outcome("metadata"),
                         ("ok", {"currentWindow": {"label": "main"}, "currentWebview": {"label": "main"}}))
        self.assertEqual(self.outcome("marker"), ("ok", True))
        self.assertEqual(self.outcome("pattern"), ("ok", {"value": {"pattern": "brownfield"}, "frozen": True}))
        self.assertEqual(self.outcome("path_constants"), ("ok", {"sep": "/", "delimiter": ":"}))
        kind, fixed = self.outcome("fixed_members")
        self.assertEqual(kind, "ok")
        self.assertEqual(fixed.pop("keys"), ["plugins"])
        self.assertEqual([name for name, ok in fixed.items() if not ok], [])
        self.assertEqual(self.outcome("callbacks"), ("ok", {"seen": [1, 3, 4], "has": False, "ids": True}))
        self.assertEqual(self.outcome("convert_file_src"),
                         ("ok", ["asset://localhost/%2Fa%20b%2Fc", "other://localhost/x"]))

    def test_calls_of_a_burst_are_each_answered_once_with_their_own_outcome(self):
        number = "error: " + FRAME + "invalid type: integer `{}`, expected a borrowed string"
        refusal = "error: " + refused("plugin:window|close")
        cases = {
            # One turn: the first two calls go alone, the other 22 together.
            "burst": [number.format(5) if i == 5 else refusal if i == 6
                      else None if i % 8 == 3 else GREETING.format(f"b{i}") for i in range(24)],
            # Three turns, each made while the messages of the one before may be in flight: an
            # argument error and a call on the task pool first (alone), a refusal among the rest.
            "overlapping_bursts": [number.format(n) if n % 12 == 0 else None if n % 12 == 1
                                   else refusal if n % 12 == 7 else GREETING.format(f"o{n}")
                                   for n in range(36)],
        }
        for name, expected in cases.items():
            with self.subTest(name):
                kind, burst = self.outcome(name)
                self.assertEqual(kind, "ok")
                self.assertEqual(burst["outcomes"], expected)
                self.assertEqual((burst["answered"], burst["twice"]), (len(expected), 0))

    def test_forged_keys_are_dropped_with_one_line_each(self):
        self.assertEqual(self.outcome("page_message_channel"), ("ok", "undefined"))
        self.assertEqual(self.outcome("forged_scheme"), ("ok", {"status": 403, "answer": None}))
        lines = self.stderr.splitlines()
        self.assertEqual(len([l for l in lines if "forged-scheme-key" in l]), 1, self.stderr)


class Origins(unittest.TestCase):
    def test_the_recommended_policy_leaves_every_road_of_the_bridge_open(self):
        guide = (harness.HERE.parents[1] / "docs" / "page-security.md").read_text()
        policy = re.search(r"^Content-Security-Policy: (.+)$", guide, re.M).group(1)
        self.assertNotIn("unsafe", policy)
        results = session().run_page("csp_strict.html",
                                     headers={"Content-Security-Policy": policy})
        outcomes = {name: result.get("value", result.get("error"))
                    for name, result in results.items()}
        self.assertEqual(outcomes, {
            "policy_applies": "EvalError",
            "json": GREETING.format("csp"),
            "bytes": BYTES,
            "image": [1, 2, 3, 4],
            "canvas_image": [10, 20, 30, 255, 0, 0, 0, 0],
            "bytes_event": {"data": [1, 255]},
            "heartbeat": "ping",
            "own_event": {"n": 1},
        })

    def test_calls_work_under_a_content_policy(self):
        results = session().run_page(
            "bridge_csp.html",
            headers={"Content-Security-Policy": "default-src 'self' 'unsafe-inline'"})
        # The bridge world's scheme requests are not the page's: this engine does not hold them to
        # the page's policy, so bytes arrive as bytes (the message fallback stays for engines
        # that do).
        for name in ("bytes_fall_back", "bytes_again"):
            self.assertEqual(results[name].get("error"), BYTES, results[name])
        self.assertEqual(results["json_still_works"].get("value"), GREETING.format("csp"))

    def test_foreign_pages_are_refused_platform_commands_but_may_greet(self):
        for tag, origin in (("port", harness.FOREIGN_ORIGIN),
                            ("host", f"http://localhost:{harness.APP_PORT}")):
            # The application's address redirects to a page of another origin.
            s = session()
            s.routes["/"] = (302, {"Location": f"{origin}/bridge_foreign.html?tag={tag}"}, b"")
            try:
                results = s.run_page("blank.html")
            finally:
                del s.routes["/"]
            self.assertEqual(results[tag + "_origin"]["value"], origin)
            self.assertEqual(results[tag + "_version"].get("error"), refused("plugin:app|version"))
            self.assertEqual(results[tag + "_title"].get("error"), refused("plugin:window|title"))
            self.assertEqual(results[tag + "_greet"].get("value"), GREETING.format("far"))
            self.assertEqual(results[tag + "_fetch_exempt"].get("error"), "data not found")

    def test_navigation_to_a_foreign_origin_loses_the_admission(self):
        s = session()
        app = s.launch("bridge_navigate.html")
        try:
            app.wait_window()
            posted = s.results.wait_for(
                lambda got: any(r.get("name") == "away_greet" for r in got), 30)
        finally:
            app.kill()
        results = {r["name"]: r for r in posted}
        self.assertEqual(results["home_version"].get("value"), "0.1.0")
        self.assertEqual(results["away_origin"]["value"], harness.FOREIGN_ORIGIN)
        self.assertEqual(results["away_version"].get("error"), refused("plugin:app|version"))
        self.assertEqual(results["away_greet"].get("value"), GREETING.format("far"))

    def test_calls_in_flight_across_a_navigation_reach_nothing_in_the_next_document(self):
        s = session()
        app = s.launch("batch_navigate.html")
        try:
            app.wait_window()
            posted = s.results.wait_for(lambda got: any(r.get("name") == "after" for r in got), 30)
        finally:
            app.kill()
        after = next(r for r in posted if r.get("name") == "after")
        self.assertEqual(after["strays"], [])
        self.assertEqual(after["own"], GREETING.format("after"))

    def test_cross_origin_frame_has_no_bridge_and_cannot_forge_calls(self):
        s = session()
        results, app = s.run_page("bridge_iframe.html", keep=True)
        err = app.stderr()
        app.kill()
        self.assertEqual(results["frame_has_bridge"]["value"], "undefined")
        self.assertEqual(results["frame_message_channel"]["value"], "undefined")
        self.assertEqual(results["frame_forged"]["value"], "no answer")
        self.assertEqual(err.count("frame-forged-key"), 1, err)


if __name__ == "__main__":
    harness.main()
