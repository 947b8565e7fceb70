"""The global API object as a page sees it in the real window: its fourteen namespaces, each
function reaching its command (admitted ones answer, refused ones reject with the refusal text,
families this program lacks with their not-found text), the page-local creation events, emitTo
reaching every listener for "main", and a close request taken over through
onCloseRequested."""

import time
import unittest

import harness
from harness import session

NAMESPACES = ["app", "core", "dpi", "event", "image", "menu", "mocks", "path", "tray", "webview",
              "webviewWindow", "window", "opener", "shell"]

DIRECTORIES = [(name, number) for number, name in enumerate([
    "audioDir", "cacheDir", "configDir", "dataDir", "localDataDir", "documentDir", "downloadDir",
    "pictureDir", "publicDir", "videoDir", "resourceDir", "tempDir", "appConfigDir", "appDataDir",
    "appLocalDataDir", "appCacheDir", "appLogDir", "desktopDir", "executableDir", "fontDir",
    "homeDir", "runtimeDir", "templateDir"], start=1)]


def refused(key):
    return {"error": f"Command {key} not allowed by ACL"}


def not_found(family):
    return {"error": f"plugin {family} not found"}


def ok(value=None):
    return {"ok": True, "value": value}


class GlobalApi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.results = session().run_page("api.html", timeout=120)

    def value(self, name):
        result = self.results[name]
        self.assertTrue(result.get("ok"), result)
        return result["value"]

    def test_shape_fourteen_frozen_fixed_namespaces(self):
        self.assertEqual(self.value("shape"),
                         {"namespaces": NAMESPACES, "frozen": NAMESPACES, "fixed": NAMESPACES})

    def test_core(self):
        self.assertEqual(self.value("core"), {
            "invoke": ok("Hello, World! You've been greeted from Linux!"),
            "isHosted": ok(True),
            "convertFileSrc": ok("asset://localhost/%2Fa%20b"),
            "transformCallback": ok("number"),
            "channelJson": ok(True),
            "addPluginListener": {"error": "Command register_listener not found"},
            "unregister": {"error": "Command remove_listener not found"},
            # Each asks the family it names, and every family refuses.
            "checkPermissions": refused("plugin:app|check_permissions"),
            "checkPermissionsMenu": refused("plugin:menu|check_permissions"),
            "requestPermissions": refused("plugin:app|request_permissions"),
            "requestPermissionsWindow": refused("plugin:window|request_permissions"),
            "resourceClose": {"error": "resource not found: 7"},
            "serializeKey": ok("__LUMEX_TO_IPC_KEY__"),
        })

    def test_app_name_answers_and_show_is_refused(self):
        self.assertEqual(self.value("app"), {
            "getName": ok("PAVIN"),
            "getVersion": ok("0.1.0"),
            "getIdentifier": ok("app.lumex"),
            "getBundleType": ok("app"),
            "getShellVersion": ok("string"),
            "show": refused("plugin:app|app_show"),
            "hide": refused("plugin:app|app_hide"),
            "setTheme": refused("plugin:app|set_app_theme"),
            "setDockVisibility": refused("plugin:app|set_dock_visibility"),
            "defaultWindowIcon": refused("plugin:app|default_window_icon"),
            "fetchDataStoreIdentifiers": refused("plugin:app|fetch_data_store_identifiers"),
            "removeDataStore": refused("plugin:app|remove_data_store"),
            "onBackButtonPress": {"error": "Command register_listener not found"},
        })

    def test_a_canvas_makes_an_image(self):
        # ImageData.data is a Uint8ClampedArray: it travels as bytes, and the image holds them;
        # so does a view on part of a buffer among typed arrays nested deeper in the arguments.
        self.assertEqual(self.value("canvasImage"), {
            "type": "Uint8ClampedArray",
            "size": {"width": 3, "height": 2},
            "rgba": [10, 20, 30, 255] * 5 + [200, 100, 50, 255],
            "exact": True,
        })

    def test_image_and_menu_reach_their_families(self):
        # Every function gets to its family's command: none is refused or left without a
        # command. (What each command does is proven in test_menus.)
        for namespace, family in (("image", "image"), ("menu", "menu")):
            got = self.value(namespace)
            for name, result in got.items():
                with self.subTest(namespace=namespace, function=name):
                    self.assertNotEqual(result, not_found("resources" if name == "close" else family))
                    error = result.get("error", "") if isinstance(result, dict) else ""
                    self.assertFalse(error.startswith("Command ") and error.endswith(" not found"),
                                     result)
                    self.assertNotIn("not allowed", error)
        self.assertEqual(len(self.value("menu")), 28)

    def test_path(self):
        got = self.value("path")
        directories = got["directories"]
        self.assertEqual(list(directories), [name for name, _ in DIRECTORIES])
        # Each reaches resolve_directory with its number: an absolute path, or (for the user
        # directories this display's session does not set) the error naming that number.
        for name, number in DIRECTORIES:
            with self.subTest(function=name):
                result = directories[name]
                if "error" in result:
                    self.assertEqual(result["error"],
                                     f"unknown path: base directory {number} is not available")
                else:
                    self.assertTrue(result["value"].startswith("/"), result)
        self.assertEqual(got["others"], {
            "appDataDir": ok(directories["appDataDir"]["value"]),
            "resolveResource": ok("string"),
            "join": ok("a/b/c"),
            "normalize": ok("/a/c"),
            "resolve": ok("/a/c"),
            "dirname": ok("/a"),
            "basename": ok("b"),
            "extname": ok(".txt"),
            "isAbsolute": ok(False),
            "sep": ok("/"),
            "delimiter": ok(":"),
        })
        self.assertTrue(directories["appDataDir"]["value"].endswith("/app.lumex"))

    def test_tray_has_no_family_here(self):
        self.assertEqual(self.value("tray"), {name: not_found("tray")
                                              for name in ("new", "getById", "removeById")})

    def test_window(self):
        got = self.value("window")
        self.assertEqual(got["label"], "main")
        for name, result in got["queries"].items():
            with self.subTest(query=name):
                self.assertEqual(result, ok("number" if name == "scaleFactor" else
                                            "string" if name == "theme" else "boolean"))
        answers = got["answers"]
        self.assertEqual(answers["title"], ok("PAVIN.APP"))
        self.assertEqual(answers["innerSize"], ok(["PhysicalSize", "Physical", "number"]))
        self.assertEqual(answers["outerSize"], ok("PhysicalSize"))
        self.assertEqual(answers["innerPosition"], ok("PhysicalPosition"))
        self.assertEqual(answers["outerPosition"], ok(["PhysicalPosition", "Physical"]))
        self.assertEqual(answers["getAllWindows"], ok([["Window", "main"]]))
        self.assertEqual(answers["cursorPosition"], ok("PhysicalPosition"))
        self.assertEqual(answers["availableMonitors"], ok(True))
        for name in ("currentMonitor", "primaryMonitor", "monitorFromPoint"):
            self.assertTrue(answers[name].get("ok"), answers[name])
        self.assertEqual(got["refused"], {
            "setTitle": refused("plugin:window|set_title"),
            "destroy": refused("plugin:window|destroy"),
            "setSize": refused("plugin:window|set_size"),
            "center": refused("plugin:window|center"),
            "toggleMaximize": refused("plugin:window|toggle_maximize"),
            "startDragging": refused("plugin:window|start_dragging"),
        })
        # Creating a window is not admitted: the new object hears its own "native://error".
        self.assertEqual(got["created"], {"event": "native://error",
                                          "payload": "Command plugin:window|create not allowed by ACL"})

    def test_webview(self):
        got = self.value("webview")
        self.assertEqual(got["labels"], ["main", "main"])
        self.assertEqual(got["answers"], {
            "position": ok("PhysicalPosition"),
            "size": ok(["PhysicalSize", True]),
            "getAllWebviews": ok([["Webview", "main", "main"]]),
            "setZoom": refused("plugin:webview|set_webview_zoom"),
            "close": refused("plugin:webview|webview_close"),
        })
        self.assertEqual(got["created"], {
            "event": "native://error",
            "payload": "Command plugin:webview|create_webview not allowed by ACL"})

    def test_webview_window(self):
        got = self.value("webviewWindow")
        self.assertEqual(got["label"], "main")
        self.assertEqual(got["answers"], {
            "title": ok("PAVIN.APP"),
            "innerSize": ok("PhysicalSize"),
            "position": ok("PhysicalPosition"),
            "getAllWebviewWindows": ok([["WebviewWindow", "main"]]),
            "setTitle": refused("plugin:window|set_title"),
        })
        self.assertEqual(got["created"], {
            "event": "native://error",
            "payload": "Command plugin:webview|create_webview_window not allowed by ACL"})

    def test_mocks_fail_with_a_type_error_and_leave_the_bridge_alone(self):
        got = self.value("mocks")
        for name in ("mockIPC", "mockWindows", "mockConvertFileSrc", "clearMocks"):
            with self.subTest(function=name):
                self.assertTrue(got[name].get("error", "").startswith("TypeError: "), got[name])
        self.assertEqual(got["stillReal"], ok("Hello, again! You've been greeted from Linux!"))

    def test_opener(self):
        self.assertEqual(self.value("opener"), {
            "openUrl": ok(),
            "openPath": refused("plugin:opener|open_path"),
            # One text goes as a list of one, so both reach the file check of the command.
            "revealOne": {"error": "No such file or directory"},
            "revealList": {"error": "No such file or directory"},
        })

    def test_shell(self):
        self.assertEqual(self.value("shell"), {
            "open": ok(),
            "execute": refused("plugin:shell|execute"),
            "spawn": refused("plugin:shell|spawn"),
            "write": refused("plugin:shell|stdin_write"),
            "kill": refused("plugin:shell|kill"),
        })

    def test_emit_to_main_reaches_every_listener_for_main_and_any_listeners(self):
        self.assertEqual(self.value("emit_to_main"), [["Any", 1], ["Webview", 1],
                                                      ["WebviewWindow", 1], ["Window", 1],
                                                      ["label", 1]])


class CloseRequested(unittest.TestCase):
    def test_on_close_requested_in_main_keeps_the_window_open(self):
        s = session()
        app = s.launch("api_close.html")
        try:
            app.wait_window()
            s.results.wait_for(lambda got: any(r.get("name") == "__done__" for r in got), 60)
            app.key("ctrl+w")
            posted = s.results.wait_for(
                lambda got: any(r.get("name") == "destroy" for r in got), 15)
            destroy = next(r for r in posted if r.get("name") == "destroy")
            self.assertEqual(destroy["error"], "Command plugin:window|destroy not allowed by ACL")
            time.sleep(1)
            self.assertTrue(app.running())
            self.assertEqual(len(app.window_ids()), 1)
        finally:
            app.kill()


if __name__ == "__main__":
    harness.main()
