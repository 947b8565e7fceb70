"""Events and channels as a page sees them: the heartbeat, listener order, unlisten, event-name
and target errors, which listener targets hear which emit targets, window resize events by
target, the page-side channel's ordering, the channel-data fetch errors, and a close request that
the page has subscribed to."""

import time
import unittest

import harness
from harness import session

NAME_ERROR = ("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.")


def by_name(posted):
    return {r["name"]: r for r in posted}


class Events(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        s = session()
        app = s.launch("events.html")
        try:
            app.wait_window()
            s.results.wait_for(lambda got: any(r.get("name") == "resize_listening" for r in got),
                               60)
            s.xdotool("windowsize", app.window, "900", "640")
            s.results.wait_for(lambda got: any(r.get("name") == "resize" for r in got), 30)
            s.xdotool("windowmove", app.window, "100", "120")
            # Focus goes to the root window and back: a blur, then a focus.
            root = s.xdotool("search", "--maxdepth", "0", "--name", "")
            s.xdotool("windowfocus", "--sync", root.split()[0], check=False)
            time.sleep(0.3)
            s.xdotool("windowfocus", "--sync", app.window, check=False)
            posted = s.results.wait_for(
                lambda got: any(r.get("name") == "__done__" for r in got), 60)
        except BaseException:
            app.kill()
            raise
        cls.results = by_name(posted)
        cls.stderr = app.stderr()
        app.kill()

    def value(self, name):
        result = self.results[name]
        self.assertTrue(result.get("ok"), result)
        return result["value"]

    def test_heartbeat_carries_ping_and_the_listener_id_about_once_a_second(self):
        got = self.value("heartbeat")
        beats = got["beats"]
        self.assertEqual(len(beats), 3)
        for beat in beats:
            self.assertEqual((beat["event"], beat["payload"], beat["id"]),
                             ("heartbeat", "ping", got["id"]))
        for earlier, later in zip(beats, beats[1:]):
            self.assertGreater(later["at"] - earlier["at"], 600)
            self.assertLess(later["at"] - earlier["at"], 1800)

    def test_two_listeners_run_in_id_order(self):
        got = self.value("two_listeners_in_id_order")
        self.assertLess(got["first"], got["second"])
        self.assertEqual(got["calls"], [{"id": got["first"], "payload": {"n": 1}},
                                        {"id": got["second"], "payload": {"n": 1}}])

    def test_event_names(self):
        got = self.value("names")
        self.assertEqual(got["space"], "invalid args `event` for command `listen`: " + NAME_ERROR)
        self.assertEqual(got["dot"], "invalid args `event` for command `emit`: " + NAME_ERROR)
        self.assertEqual(got["marks"], "number")

    def test_unlisten_stops_delivery_and_a_second_unlisten_succeeds(self):
        self.assertEqual(self.value("unlisten_twice"), {"once": None, "twice": None, "calls": 0})

    def test_names_of_object_members_are_ordinary_events(self):
        self.assertEqual(self.value("prototype_names"),
                         {"got": ["__proto__", "constructor"], "leaked": False})

    def test_each_listener_target_hears_the_emits_meant_for_it(self):
        # Rows: a listener's target; the emits it hears. "emit" goes to every target; a label
        # listener hears every emit to its label, whatever the labelled kind.
        everything = ["any", "app", "emit", "label main", "label other", "webview main",
                      "webviewwindow main", "window main", "window other"]
        expected = {
            "any": everything,
            "label main": ["any", "emit", "label main", "webview main", "webviewwindow main",
                           "window main"],
            "label other": ["any", "emit", "label other", "window other"],
            "app": ["any", "app", "emit"],
            "window main": ["any", "emit", "label main", "window main"],
            "window other": ["any", "emit", "label other", "window other"],
            "webview main": ["any", "emit", "label main", "webview main"],
            "webviewwindow main": ["any", "emit", "label main", "webviewwindow main"],
        }
        heard = self.value("listener_table")
        for listener, emits in expected.items():
            with self.subTest(listener=listener):
                self.assertEqual(heard[listener], emits)
        self.assertEqual(set(heard), set(expected))

    def test_target_without_label_is_an_argument_error(self):
        self.assertEqual(self.value("bad_target"),
                         "invalid args `target` for command `listen`: missing field `label`")

    def test_page_channel_delivers_in_index_order_and_skips_a_lost_message(self):
        got = self.value("channel_reorders")
        self.assertEqual(got["early"], ["a"])
        self.assertEqual(got["got"], ["a", "c", {"d": [4]}])
        self.assertFalse(got["open"])
        self.assertTrue(got["form"])
        self.assertFalse(self.value("channel_end_only"))

    def test_channel_data_fetch_errors(self):
        self.assertEqual(self.value("fetch_errors"), {
            "missing": "missing channel id header",
            "invalid": "invalid channel ID",
            "unknown": "data not found",
        })

    def test_global_api_listen_once_and_emit_to(self):
        self.assertEqual(self.value("global_api_once"), [1, "l1"])

    def test_resize_reaches_window_main_and_any_but_not_window_other_nor_a_label(self):
        got = self.value("resize")
        resized = got["resized"]
        self.assertEqual(resized["other"], [])
        # The window's own events keep their targets: a label listener is not among them.
        self.assertEqual(resized["label"], [])
        self.assertEqual(resized["main"], resized["any"])
        last = resized["main"][-1]
        self.assertEqual(set(last), {"width", "height"})
        # The web view's own size in physical pixels, as the page measures it.
        dpr = got["dpr"]
        self.assertEqual(last["width"], round(900 * dpr))
        self.assertEqual([last["width"], last["height"]], [round(v * dpr) for v in got["inner"]])


    def test_move_focus_and_blur_reach_the_webview_window(self):
        got = self.value("move_and_focus")
        events = got["events"]
        dpr = got["dpr"]
        self.assertIn(["native://move", {"x": round(100 * dpr), "y": round(120 * dpr)}], events)
        names = [name for name, _ in events]
        last_blur = len(names) - 1 - names[::-1].index("native://blur")
        self.assertIn("native://focus", names[last_blur:])
        self.assertTrue(all(payload is None for name, payload in events if name != "native://move"))


class CloseRequest(unittest.TestCase):
    def test_subscribed_page_keeps_the_window_on_ctrl_w_and_ctrl_q_still_quits(self):
        s = session()
        app = s.launch("close.html")
        try:
            app.wait_window()
            s.results.wait_for(lambda got: any(r.get("name") == "__done__" for r in got), 60)
            app.key("ctrl+w")
            posted = s.results.wait_for(
                lambda got: any(r.get("name") == "close_requested" for r in got), 15)
            event = by_name(posted)["close_requested"]["event"]
            self.assertEqual((event["event"], event["payload"]),
                             ("native://close-requested", None))
            time.sleep(1)
            self.assertTrue(app.running())
            self.assertEqual(len(app.window_ids()), 1)
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(), 0)
        finally:
            app.kill()


if __name__ == "__main__":
    harness.main()
