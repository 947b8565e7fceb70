// The global API scripts run in a real JavaScript engine against a stand-in bridge object whose
// `invoke` records each call: every function reaches its command key with the right members, and
// the functions with page-side behaviour of their own behave as the page relies on.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "bridge/page_scripts.h"
#include "script_engine.h"

namespace lumex::bridge {
namespace {

// A fixed bridge object like the real one: members not writable, with a recording `invoke` that
// answers from `answers` (by command key) or with null, and rejects keys listed in `refused`.
constexpr std::string_view kPrelude = R"JS(
var window = globalThis;
var calls = [];
var answers = {};
var refused = {};
var nextEventId = 100;
(function () {
  const callbacks = new Map();
  let next = 1;
  const members = {
    plugins: { path: { sep: '/', delimiter: ':' } },
    metadata: { currentWindow: { label: 'main' }, currentWebview: { label: 'main' } },
    callbacks,
    transformCallback(fn, once) {
      const id = next++;
      callbacks.set(id, (data) => { if (once) callbacks.delete(id); return fn && fn(data); });
      return id;
    },
    unregisterCallback(id) { callbacks.delete(id); },
    runCallback(id, data) { const fn = callbacks.get(id); if (fn) fn(data); },
    convertFileSrc(path, protocol = 'asset') { return protocol + '://localhost/' + encodeURIComponent(path); },
    invoke(cmd, payload, options) {
      // The payload as the transport would send it: to-bridge conversions and toJSON applied.
      const sent = JSON.parse(JSON.stringify(payload === undefined ? null : payload, (key, value) => {
        if (value instanceof Uint8Array) return Array.from(value);
        if (value && typeof value === 'object' && typeof value['__LUMEX_TO_IPC_KEY__'] === 'function') {
          return value['__LUMEX_TO_IPC_KEY__']();
        }
        return value;
      }) || 'null');
      calls.push({ cmd, payload: sent });
      if (cmd in refused) return Promise.reject(refused[cmd]);
      if (cmd === 'plugin:event|listen') return Promise.resolve(nextEventId++);
      return Promise.resolve(cmd in answers ? answers[cmd] : null);
    },
  };
  const bridge = {};
  for (const [name, value] of Object.entries(members)) {
    Object.defineProperty(bridge, name, { value, writable: name === 'plugins' });
  }
  Object.defineProperty(window, '__LUMEX_INTERNALS__', { value: bridge });
  Object.defineProperty(window, '__LUMEX_EVENT_PLUGIN_INTERNALS__', {
    value: { unregisterListener(event, id) { calls.push({ unregistered: [event, id] }); } },
  });
  window.isLumex = true;
})();
var api;
var results = {};
// A settled value as JSON can hold it (page objects such as a WebviewWindow refer to themselves).
function jsonSafe(value) {
  try {
    JSON.stringify(value);
    return value === undefined ? null : value;
  } catch (error) {
    return String(value);
  }
}
var last = () => calls[calls.length - 1];
// Delivers an event to the page listener registered by the listen call at `index` in `calls`.
function deliver(index, event, payload) {
  const call = calls[index];
  window.__LUMEX_INTERNALS__.runCallback(call.payload.handler, { event, payload, id: 1 });
}
)JS";

// A script context in which the API scripts talk to the prelude's bridge object. A page function
// calls `invoke`, which records the command and its converted payload in `calls`, then looks in
// `refused`, then handles the listen command by giving out an event id, and last looks in
// `answers`. Tests therefore set `answers` and `refused` before the call they concern, and read
// `calls` after it.
class Page : public ScriptContext {
 public:
  // Passing false skips the script at index 0, the core script, and runs only those that add
  // namespaces to it.
  explicit Page(bool with_core = true) {
    // The prelude goes first, so that the bridge object and the `api` variable exist before the
    // API scripts and the tests use them.
    run(kPrelude);
    const auto scripts = global_api_scripts();
    for (std::size_t i = with_core ? 0 : 1; i < scripts.size(); ++i) run(scripts[i]);
    // Without the core script this reads a missing property, which gives `undefined` and no
    // exception, so such a page can still be built.
    run("api = window.__LUMEX__;");
  }
  // Runs `expression` (a call returning a promise) and records how it settled under `name`.
  Json settle(std::string_view expression) {
    // Calling the expression inside `then` turns a synchronous throw into a rejection, so both
    // kinds of failure end up in `results.x`. Error objects become "name: message" text, while
    // other rejection values are kept as they are, which lets a test tell a wrapped error from an
    // untouched one. The old result is deleted first, so that an expression that does not settle
    // cannot pass with the answer of the one before.
    run("delete results.x; Promise.resolve().then(() => " + std::string(expression) +
        ").then((value) => { results.x = { ok: jsonSafe(value) }; },"
        " (error) => { results.x = { error: error instanceof Error ? error.name + ': ' +"
        " error.message : error }; });");
    // Nothing here waits: the promise jobs must have run by the time this is read, so an
    // expression that depends on a later event delivery cannot be tested through `settle`.
    return json("results.x");
  }
};

// One row of the table below: a page call and the first bridge call it must cause.
struct Case {
  // JavaScript evaluated through `Page::settle`. It may also be a constructor, as with `new
  // api.window.Window('n', ...)`, which makes its bridge call without returning a promise.
  const char* call;
  // The full key, `plugin:<family>|<command>`, or a bare name such as `greet` when `invoke` is
  // called without a plugin.
  const char* cmd;
  // Compared as a whole, so an extra member fails as well as a missing one. A listener id is
  // written as 0 under "handler", because the test replaces numbers there.
  const char* payload;  // JSON; channels appear as "__CHANNEL__:N"
};

// Each function's command key and argument members, as the transport would send them.
const std::vector<Case> kCases = {
    {"api.core.invoke('greet', { name: 'W' })", "greet", R"({"name":"W"})"},
    {"api.core.checkPermissions('app')", "plugin:app|check_permissions", "{}"},
    {"api.core.requestPermissions('app')", "plugin:app|request_permissions", "{}"},
    {"api.core.addPluginListener('app', 'back-button', () => {})", "plugin:app|register_listener",
     R"({"event":"back-button","handler":"__CHANNEL__:N"})"},
    {"new api.core.PluginListener('app', 'e', 4).unregister()", "plugin:app|remove_listener",
     R"({"event":"e","channelId":4})"},
    {"new api.core.Resource(9).close()", "plugin:resources|close", R"({"rid":9})"},
    {"api.event.emit('e', 1)", "plugin:event|emit", R"({"event":"e","payload":1})"},
    {"api.event.emitTo('main', 'e', 1)", "plugin:event|emit_to",
     R"({"target":{"kind":"AnyLabel","label":"main"},"event":"e","payload":1})"},
    {"api.event.listen('e', () => {}, { target: 'main' })", "plugin:event|listen",
     R"({"event":"e","target":{"kind":"AnyLabel","label":"main"},"handler":0})"},
    {"api.app.getName()", "plugin:app|name", "{}"},
    {"api.app.getShellVersion()", "plugin:app|shell_version", "{}"},
    {"api.app.getBundleType()", "plugin:app|bundle_type", "{}"},
    {"api.app.show()", "plugin:app|app_show", "{}"},
    {"api.app.hide()", "plugin:app|app_hide", "{}"},
    {"api.app.setTheme('dark')", "plugin:app|set_app_theme", R"({"theme":"dark"})"},
    {"api.app.setDockVisibility(false)", "plugin:app|set_dock_visibility", R"({"visible":false})"},
    {"api.app.removeDataStore([1])", "plugin:app|remove_data_store", R"({"uuid":[1]})"},
    {"api.image.Image.new(new Uint8Array([1, 2, 3, 4]), 1, 1)", "plugin:image|new",
     R"({"rgba":[1,2,3,4],"width":1,"height":1})"},
    {"api.image.Image.fromBytes([1, 2])", "plugin:image|from_bytes", R"({"bytes":[1,2]})"},
    {"api.image.Image.fromPath('/a.png')", "plugin:image|from_path", R"({"path":"/a.png"})"},
    {"new api.image.Image(5).rgba()", "plugin:image|rgba", R"({"rid":5})"},
    {"new api.image.Image(5).size()", "plugin:image|size", R"({"rid":5})"},
    {"api.menu.MenuItem.new({ text: 'a', action: () => {} })", "plugin:menu|new",
     R"({"kind":"MenuItem","options":{"text":"a","handler":"__CHANNEL__:N"},"handler":"__CHANNEL__:N"})"},
    {"api.menu.Menu.new({ items: [api.menu.itemFromKind([3, 'i', 'Check']), { text: 'b' }] })",
     "plugin:menu|new",
     R"({"kind":"Menu","options":{"items":[[3,"Check"],{"text":"b"}]},"handler":"__CHANNEL__:N"})"},
    {"api.menu.Menu.default()", "plugin:menu|create_default", "{}"},
    {"api.menu.itemFromKind([1, 'm', 'Menu']).append(api.menu.itemFromKind([3, 'i', 'Check']))",
     "plugin:menu|append", R"({"rid":1,"kind":"Menu","items":[[3,"Check"]]})"},
    {"api.menu.itemFromKind([1, 'm', 'Menu']).insert([], 2)", "plugin:menu|insert",
     R"({"rid":1,"kind":"Menu","items":[],"position":2})"},
    {"api.menu.itemFromKind([1, 'm', 'Menu']).remove(api.menu.itemFromKind([3, 'i', 'Icon']))",
     "plugin:menu|remove", R"({"rid":1,"kind":"Menu","item":[3,"Icon"]})"},
    {"api.menu.itemFromKind([2, 's', 'Submenu']).popup(new api.dpi.PhysicalPosition(1, 2), 'main')",
     "plugin:menu|popup",
     R"({"rid":2,"kind":"Submenu","window":"main","at":{"Physical":{"x":1,"y":2}}})"},
    {"api.menu.itemFromKind([1, 'm', 'Menu']).setAsWindowMenu(api.window.getCurrentWindow())",
     "plugin:menu|set_as_window_menu", R"({"rid":1,"window":"main"})"},
    {"api.menu.itemFromKind([2, 's', 'Submenu']).setAsHelpMenuForNSApp()",
     "plugin:menu|set_as_help_menu_for_nsapp", R"({"rid":2})"},
    {"api.menu.itemFromKind([3, 'i', 'Check']).setChecked(true)", "plugin:menu|set_checked",
     R"({"rid":3,"checked":true})"},
    {"api.menu.itemFromKind([3, 'i', 'MenuItem']).setAccelerator('Ctrl+O')",
     "plugin:menu|set_accelerator", R"({"rid":3,"kind":"MenuItem","accelerator":"Ctrl+O"})"},
    {"api.menu.itemFromKind([3, 'i', 'Icon']).setIcon(new api.image.Image(8))",
     "plugin:menu|set_icon", R"({"rid":3,"kind":"Icon","icon":8})"},
    {"api.path.audioDir()", "plugin:path|resolve_directory", R"({"directory":1})"},
    {"api.path.appDataDir()", "plugin:path|resolve_directory", R"({"directory":14})"},
    {"api.path.templateDir()", "plugin:path|resolve_directory", R"({"directory":23})"},
    {"api.path.resolveResource('a')", "plugin:path|resolve_directory",
     R"({"directory":11,"path":"a"})"},
    {"api.path.join('a', 'b')", "plugin:path|join", R"({"paths":["a","b"]})"},
    {"api.path.resolve('/a', 'b')", "plugin:path|resolve", R"({"paths":["/a","b"]})"},
    {"api.path.basename('/a.txt', '.txt')", "plugin:path|basename",
     R"({"path":"/a.txt","ext":".txt"})"},
    {"api.path.isAbsolute('a')", "plugin:path|is_absolute", R"({"path":"a"})"},
    {"api.tray.TrayIcon.removeById('t')", "plugin:tray|remove_by_id", R"({"id":"t"})"},
    {"new api.tray.TrayIcon(4, 't').setShowMenuOnLeftClick(true)",
     "plugin:tray|set_show_menu_on_left_click", R"({"rid":4,"onLeft":true})"},
    {"api.window.getCurrentWindow().innerSize()", "plugin:window|inner_size",
     R"({"label":"main"})"},
    {"api.window.getCurrentWindow().isAlwaysOnTop()", "plugin:window|is_always_on_top",
     R"({"label":"main"})"},
    {"new api.window.Window('w', { skip: true }).setTitle('t')", "plugin:window|set_title",
     R"({"label":"w","title":"t"})"},
    {"new api.window.Window('w', { skip: true }).setSize(new api.dpi.LogicalSize(1, 2))",
     "plugin:window|set_size", R"({"label":"w","size":{"Logical":{"width":1,"height":2}}})"},
    {"new api.window.Window('w', { skip: true }).setPosition(new api.dpi.PhysicalPosition(3, 4))",
     "plugin:window|set_position", R"({"label":"w","position":{"Physical":{"x":3,"y":4}}})"},
    {"new api.window.Window('w', { skip: true }).toggleMaximize()", "plugin:window|toggle_maximize",
     R"({"label":"w"})"},
    {"api.window.getAllWindows()", "plugin:window|get_all_windows", "{}"},
    {"api.window.monitorFromPoint(1, 2)", "plugin:window|monitor_from_point", R"({"x":1,"y":2})"},
    {"new api.window.Window('n', { title: 'T' })", "plugin:window|create",
     R"({"options":{"title":"T","label":"n"}})"},
    {"api.webview.getCurrentWebview().position()", "plugin:webview|webview_position",
     R"({"label":"main"})"},
    {"api.webview.getCurrentWebview().size()", "plugin:webview|webview_size",
     R"({"label":"main"})"},
    {"new api.webview.Webview(api.window.getCurrentWindow(), 'v', { url: 'x' })",
     "plugin:webview|create_webview",
     R"({"windowLabel":"main","options":{"url":"x","label":"v"}})"},
    {"new api.webviewWindow.WebviewWindow('ww', {})", "plugin:webview|create_webview_window",
     R"({"options":{"label":"ww"}})"},
    {"api.webviewWindow.getCurrentWebviewWindow().setTitle('x')", "plugin:window|set_title",
     R"({"label":"main","title":"x"})"},
    {"api.webviewWindow.getCurrentWebviewWindow().setZoom(2)", "plugin:webview|set_webview_zoom",
     R"({"label":"main","scaleFactor":2})"},
    {"api.opener.openUrl('https://a.example/', 'firefox')", "plugin:opener|open_url",
     R"({"url":"https://a.example/","with":"firefox"})"},
    {"api.opener.openPath('/tmp')", "plugin:opener|open_path", R"({"path":"/tmp"})"},
    {"api.opener.revealItemInDir('/a')", "plugin:opener|reveal_item_in_dir", R"({"paths":["/a"]})"},
    {"api.opener.revealItemInDir(['/a', '/b'])", "plugin:opener|reveal_item_in_dir",
     R"({"paths":["/a","/b"]})"},
    {"api.shell.open('https://a.example/')", "plugin:shell|open",
     R"({"path":"https://a.example/"})"},
    {"api.shell.Command.create('ls', '-l').execute()", "plugin:shell|execute",
     R"({"program":"ls","args":["-l"],"options":{}})"},
    {"api.shell.Command.create('ls', [], { cwd: '/' }).spawn()", "plugin:shell|spawn",
     R"({"program":"ls","args":[],"options":{"cwd":"/"},"onEvent":"__CHANNEL__:N"})"},
    {"new api.shell.Child(3).write('x')", "plugin:shell|stdin_write", R"({"pid":3,"buffer":"x"})"},
    {"new api.shell.Child(3).write(new Uint8Array([7]))", "plugin:shell|stdin_write",
     R"({"pid":3,"buffer":[7]})"},
    {"new api.shell.Child(3).kill()", "plugin:shell|kill", R"({"cmd":"killChild","pid":3})"},
};

// Runs the whole table in one page, so callback ids keep growing from row to row. That is why
// channel and handler numbers are blanked before the comparison, while ids given in the call
// itself, such as the `channelId` 4, are compared exactly.
TEST(GlobalApi, EachFunctionSendsItsCommandKeyAndMembers) {
  Page page;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.call);
    // `invoke` looks up the global `calls` at each call, so assigning a new array is enough to
    // start the next row empty.
    page.run("calls = [];");
    // The settled value is ignored: most commands are answered with null here, and a function that
    // cannot wrap null may reject after its call has already been recorded.
    page.settle(c.call);
    const Json call = page.json(
        "(() => { const c = calls.find((x) => x.cmd); return c &&"
        " JSON.parse(JSON.stringify(c).replace(/__CHANNEL__:\\d+/g, '__CHANNEL__:N')"
        ".replace(/\"handler\":\\d+/g, '\"handler\":0')); })()");
    // Without a recorded call the expression gives `undefined`, which is no object. Stopping here
    // avoids indexing into it, but also ends the test for the remaining rows.
    ASSERT_TRUE(call.is_object()) << c.call << " made no call";
    EXPECT_EQ(call["cmd"], c.cmd) << c.call;
    // Page objects are compared in the form that the prelude's `invoke` gives them: an `Image`
    // with id 8 is sent as 8, a menu item as its id and kind, [3,"Check"], and `LogicalSize(1, 2)`
    // as {"Logical":{"width":1,"height":2}}.
    EXPECT_EQ(call["payload"], Json::parse(c.payload)) << c.call;
  }
}

TEST(GlobalApi, NamespacesAreFrozenFixedAndComplete) {
  Page page;
  // The order counts, because arrays are compared element by element: the first twelve names come
  // from the core script, and "opener" and "shell" follow because their scripts run after it.
  EXPECT_EQ(page.json("Object.keys(api)"),
            Json::parse(R"(["app","core","dpi","event","image","menu","mocks","path","tray",
                            "webview","webviewWindow","window","opener","shell"])"));
  // Freezing is shallow, so this covers the direct members of each namespace and not the objects
  // those members refer to.
  EXPECT_EQ(page.json("Object.values(api).every(Object.isFrozen)"), true);
  // Each namespace must resist both assignment and deletion. Whether `api` itself is frozen is not
  // tested here; it cannot be frozen before the later scripts have added their namespaces.
  EXPECT_EQ(page.json("Object.keys(api).every((n) => !Object.getOwnPropertyDescriptor(api, n)"
                      ".writable && !Object.getOwnPropertyDescriptor(api, n).configurable)"),
            true);
  // Counts by name ending, so a directory function that is dropped, added or renamed away from
  // "Dir" changes the number.
  EXPECT_EQ(page.json("Object.keys(api.path).filter((n) => n.endsWith('Dir')).length"), 23);
}

TEST(GlobalApi, OpenerAndShellScriptsWithoutTheCoreScriptAddNothing) {
  Page page(/*with_core=*/false);
  // `typeof` yields a string here, which can be carried as JSON, whereas `undefined` itself
  // cannot.
  EXPECT_EQ(page.json("typeof window.__LUMEX__"), "undefined");
}

TEST(GlobalApi, FailuresRejectWithTheCommandsErrorValueUnchanged) {
  Page page;
  // `refused` is consulted before `answers`, so an entry here wins even for a command that also
  // has an answer.
  page.run("refused['plugin:app|app_show'] = 'Command plugin:app|app_show not allowed by ACL';");
  // The bare text shows that the string came through unchanged; wrapped in an Error, `settle`
  // would have put "Error: " in front of it.
  EXPECT_EQ(page.settle("api.app.show()"),
            Json::parse(R"({"error":"Command plugin:app|app_show not allowed by ACL"})"));
}

TEST(GlobalApi, ResultsAreWrappedIntoPageClasses) {
  Page page;
  // The answers are plain data, as a transport would deliver them, so any class found in the
  // results below was applied by the page functions.
  page.run(R"JS(
    answers['plugin:window|inner_size'] = { width: 2100, height: 1360 };
    answers['plugin:window|outer_position'] = { x: 5, y: 6 };
    answers['plugin:window|get_all_windows'] = ['main'];
    answers['plugin:window|current_monitor'] = { name: 'm', scaleFactor: 2,
      position: { x: 0, y: 0 }, size: { width: 10, height: 20 },
      workArea: { position: { x: 1, y: 2 }, size: { width: 3, height: 4 } } };
    answers['plugin:webview|get_all_webviews'] = [{ windowLabel: 'main', label: 'main' }];
    answers['plugin:menu|items'] = [[1, 'a', 'Check'], [2, 'b', 'Submenu']];
    answers['plugin:image|new'] = 12;
    answers['plugin:image|rgba'] = [1, 2, 3, 4];
  )JS");
  // The conversion method exists only if the plain answer was wrapped: 2100 by 1360 at a scale of
  // 2 gives 1050 by 680.
  EXPECT_EQ(page.settle("api.window.getCurrentWindow().innerSize().then((s) =>"
                        " [s instanceof api.dpi.PhysicalSize, s.toLogical(2)])"),
            Json::parse(R"({"ok":[true,{"width":1050,"height":680}]})"));
  EXPECT_EQ(page.settle("api.window.getCurrentWindow().outerPosition().then((p) =>"
                        " [p.constructor.name, p.type, p.x, p.y])"),
            Json::parse(R"({"ok":["PhysicalPosition","Physical",5,6]})"));
  EXPECT_EQ(page.settle("api.window.getAllWindows().then((w) =>"
                        " w.map((x) => [x instanceof api.window.Window, x.label]))"),
            Json::parse(R"({"ok":[[true,"main"]]})"));
  // The nested work area has to be converted too, not just the monitor's own position and size.
  EXPECT_EQ(page.settle("api.window.currentMonitor().then((m) => [m.size.constructor.name,"
                        " m.workArea.position.constructor.name, m.workArea.size.height])"),
            Json::parse(R"({"ok":["PhysicalSize","PhysicalPosition",4]})"));
  // The constructor name is compared because a plain `Window` or `Webview` with the same label
  // would otherwise look alike.
  EXPECT_EQ(page.settle("api.webviewWindow.getAllWebviewWindows().then((w) =>"
                        " w.map((x) => [x.constructor.name, x.label]))"),
            Json::parse(R"({"ok":[["WebviewWindow","main"]]})"));
  // Each [id, name, kind] triple selects a class by its kind, and the class name can differ from
  // it: "Check" becomes a `CheckMenuItem` that still reports the kind "Check", since that is what
  // it sends back to the bridge.
  EXPECT_EQ(page.settle("api.menu.itemFromKind([9, 'm', 'Menu']).items().then((items) =>"
                        " items.map((i) => [i.constructor.name, i.rid, i.id, i.kind]))"),
            Json::parse(R"({"ok":[["CheckMenuItem",1,"a","Check"],["Submenu",2,"b","Submenu"]]})"));
  // The answer 12 becomes the image's `rid`. The pixels arrive as a plain array and must be handed
  // out as a `Uint8Array`; `Array.from` is needed because a typed array does not turn into a JSON
  // array.
  EXPECT_EQ(page.settle("api.image.Image.new([0, 0, 0, 0], 1, 1).then(async (i) =>"
                        " [i.rid, Array.from(await i.rgba()), (await i.rgba()).constructor.name])"),
            Json::parse(R"({"ok":[12,[1,2,3,4],"Uint8Array"]})"));
  // A null answer stays null, so a page can test for a missing item instead of getting an object
  // without an id.
  EXPECT_EQ(page.json("api.menu.itemFromKind(null)"), nullptr);
}

TEST(GlobalApi, DpiConversionsAndBridgeForms) {
  Page page;
  // Conversion multiplies towards physical and divides towards logical: 100 by 50 at scale 2 gives
  // 200 by 100, and {10, 4} gives {5, 2}. A concrete size serializes as bare numbers without its
  // `type`, while the `Size` and `Position` wrappers add the "Logical" or "Physical" key that
  // tells the receiver the unit. The constructors also accept a plain object or that keyed form.
  EXPECT_EQ(
      page.json(
          "(() => { const { LogicalSize, PhysicalPosition, Size, Position } = api.dpi;"
          " const s = new LogicalSize(100, 50);"
          " return [s.type, s.toPhysical(2), s.toPhysical(2).type,"
          "   new PhysicalPosition({ x: 10, y: 4 }).toLogical(2),"
          "   new Size(s), new Position(new PhysicalPosition(1, 2)),"
          "   new Size(s).toPhysical(3), new LogicalSize({ Logical: { width: 1, height: 2 } })];"
          " })()"),
      Json::parse(R"(["Logical",{"width":200,"height":100},"Physical",{"x":5,"y":2},
                            {"Logical":{"width":100,"height":50}},{"Physical":{"x":1,"y":2}},
                            {"width":300,"height":150},{"width":1,"height":2}])"));
}

TEST(GlobalApi, WindowObjectsListenWithTheirOwnTargetAndKeepLocalEvents) {
  Page page;
  page.run("calls = [];");
  // The three objects share the label "main", so the target kind is what keeps their listeners
  // apart.
  for (const auto& [expression, kind] : std::vector<std::pair<std::string, std::string>>{
           {"api.window.getCurrentWindow()", "Window"},
           {"api.webview.getCurrentWebview()", "Webview"},
           {"api.webviewWindow.getCurrentWebviewWindow()", "WebviewWindow"}}) {
    page.run("calls = [];");
    page.settle(expression + ".listen('e', () => {})");
    // A creation event concerns the page object itself, so its listener must be kept in the page
    // and make no bridge call.
    page.settle(expression + ".once('native://created', () => {})");
    // The list has one entry for two registrations: the listener for 'e' went to the bridge, the
    // one for the creation event did not.
    EXPECT_EQ(page.json("calls.map((c) => c.payload.target)"),
              Json::parse(R"([{"kind":")" + kind + R"(","label":"main"}])"))
        << expression;
  }
  // A creation that fails reaches the object's own "native://error" listeners only.
  page.run(
      "calls = []; refused['plugin:window|create'] = 'Command plugin:window|create not allowed by "
      "ACL';"
      "var heard = []; var w = new api.window.Window('other');"
      "w.listen('native://error', (e) => heard.push([e.event, e.payload]));"
      "w.listen('native://created', (e) => heard.push([e.event]));");
  // Keeps only listen calls, so that the refused create call is not counted in the length checked
  // next.
  page.run("calls = calls.filter((c) => c.cmd === 'plugin:event|listen');");
  // Both listeners were added in the same script as the constructor, before the rejection could be
  // handled, and so were in time for the result. The error listener gets the refusal text as its
  // payload, the created listener hears nothing, and no listen call was made.
  EXPECT_EQ(
      page.json("[heard, calls.length]"),
      Json::parse(R"([[["native://error","Command plugin:window|create not allowed by ACL"]],0])"));
  page.run(
      "var made = []; var v = new api.webviewWindow.WebviewWindow('x');"
      "v.once('native://created', (e) => made.push(e.event));");
  // The listener was added with `once`, so `made` must hold a single entry, however often the
  // event is emitted.
  page.run("v.emit('native://created');");
  EXPECT_EQ(page.json("made"), Json::parse(R"(["native://created"])"));
  // Stopping a page-local listener is the same kind of function as any unlisten: it resolves.
  page.run(
      "var count = 0; var stop; v.listen('native://created', () => count++).then((s) => stop = "
      "s);");
  // `stop` was assigned in a promise job, so it is used in a separate script, after that job has
  // run. The first emit raises `count` to 1; the second comes after the stop has resolved and must
  // leave it there.
  page.run(
      "v.emit('native://created'); var stopped = stop(); stopped.then(() => "
      "v.emit('native://created'));");
  EXPECT_EQ(page.json("[count, stopped instanceof Promise]"), Json::parse("[1, true]"));
}

TEST(GlobalApi, CloseRequestDestroysUnlessPrevented) {
  Page page;
  // `prevent` is a global that the handler reads on each event, so one registration serves both
  // halves of the test.
  page.run(
      "calls = []; var seen = 0; var prevent = false;"
      "api.window.getCurrentWindow().onCloseRequested((e) => { seen++;"
      " if (prevent) e.preventDefault(); });");
  // Also confirms that entry 0 of `calls` is the listen call, which the `deliver(0, ...)` calls
  // below depend on.
  EXPECT_EQ(page.json("calls[0].payload.event"), "native://close-requested");
  page.run("deliver(0, 'native://close-requested', null);");
  // The handler did not object, so the helper itself must send the destroy command, for its own
  // window's label.
  EXPECT_EQ(page.json("[seen, calls.filter((c) => c.cmd === 'plugin:window|destroy')"
                      ".map((c) => c.payload)]"),
            Json::parse(R"([1,[{"label":"main"}]])"));
  // `calls` is not cleared, so the destroy count must stay at 1, left from the first request,
  // while `seen` rises to 2 to show that the handler did run.
  page.run("prevent = true; deliver(0, 'native://close-requested', null);");
  EXPECT_EQ(page.json("[seen, calls.filter((c) => c.cmd === 'plugin:window|destroy').length]"),
            Json::parse("[2,1]"));
}

TEST(GlobalApi, WindowEventHelpersConvertTheirPayloads) {
  Page page;
  // All helpers are registered in one script and share `got`, so the result also shows that no
  // delivery reaches a helper it was not meant for.
  page.run(R"JS(
    calls = []; var got = [];
    const w = api.window.getCurrentWindow();
    w.onResized((e) => got.push(['resized', e.payload.constructor.name, e.payload.width]));
    w.onMoved((e) => got.push(['moved', e.payload.constructor.name, e.payload.y]));
    w.onFocusChanged((e) => got.push(['focus', e.payload]));
    w.onScaleChanged((e) => got.push(['scale', e.payload.scaleFactor, e.payload.size.constructor.name]));
    w.onDragDropEvent((e) => got.push(['drag', e.payload.type, e.payload.paths || null,
      e.payload.position ? e.payload.position.constructor.name : null]));
  )JS");
  // These positions are the indexes passed to `deliver` below. The blur registration comes last,
  // at index 8, although `onFocusChanged` was called before the scale and drag helpers. The drag
  // listeners use the WebviewWindow target even on a plain window object, because WindowEvents
  // sends drag events to that target and not to the window.
  EXPECT_EQ(
      page.json("calls.filter((c) => c.cmd).map((c) => [c.payload.event, c.payload.target.kind])"),
      Json::parse(R"([["native://resize","Window"],["native://move","Window"],
                            ["native://focus","Window"],["native://scale-change","Window"],
                            ["native://drag-enter","WebviewWindow"],["native://drag-over","WebviewWindow"],
                            ["native://drag-drop","WebviewWindow"],["native://drag-leave","WebviewWindow"],
                            ["native://blur","Window"]])"));
  // Index 8 follows 2 so that focus and blur are delivered next to each other, and their results
  // appear in that order.
  page.run(R"JS(
    deliver(0, 'native://resize', { width: 9, height: 8 });
    deliver(1, 'native://move', { x: 1, y: 2 });
    deliver(2, 'native://focus', null);
    deliver(8, 'native://blur', null);
    deliver(3, 'native://scale-change', { scaleFactor: 2, size: { width: 1, height: 1 } });
    deliver(4, 'native://drag-enter', { paths: ['/a'], position: { x: 1, y: 1 } });
    deliver(5, 'native://drag-over', { position: { x: 2, y: 2 } });
    deliver(6, 'native://drag-drop', { paths: ['/a'], position: { x: 3, y: 3 } });
    deliver(7, 'native://drag-leave', null);
  )JS");
  // Focus and blur carry null, so the true or false comes from which event arrived. The drag type
  // is the last part of the event name; "over" has no paths and "leave" has neither paths nor
  // position, which the handler above records as null.
  EXPECT_EQ(page.json("got"),
            Json::parse(R"([["resized","PhysicalSize",9],["moved","PhysicalPosition",2],
      ["focus",true],["focus",false],["scale",2,"PhysicalSize"],
      ["drag","enter",["/a"],"PhysicalPosition"],["drag","over",null,"PhysicalPosition"],
      ["drag","drop",["/a"],"PhysicalPosition"],["drag","leave",null,null]])"));
}

TEST(GlobalApi, PathSeparatorsAreReadFromTheBridgeObject) {
  Page page;
  EXPECT_EQ(page.json("[api.path.sep(), api.path.delimiter()]"), Json::parse(R"(["/",":"])"));
  // `plugins` is a plain object inside the fixed bridge, so its `path` member can be deleted.
  page.run("delete window.__LUMEX_INTERNALS__.plugins.path;");
  // The failure after the deletion shows that the separators are looked up at each call and not
  // copied when the script loads.
  EXPECT_EQ(page.json("(() => { try { api.path.sep(); return 'no error'; }"
                      " catch (e) { return e.constructor.name; } })()"),
            "TypeError");
}

TEST(GlobalApi, MocksFailWithATypeErrorWhereTheBridgeMembersAreFixed) {
  Page page;
  for (const char* call : {"api.mocks.mockIPC(() => 1)", "api.mocks.mockWindows('main')",
                           "api.mocks.mockConvertFileSrc('linux')", "api.mocks.clearMocks()"}) {
    EXPECT_EQ(page.json("(() => { try { " + std::string(call) +
                        "; return 'no error'; } catch (e) { return e.constructor.name; } })()"),
              "TypeError")
        << call;
  }
}

TEST(GlobalApi, CommandSpawnRoutesChannelEventsToItsEmitters) {
  Page page;
  // The answer 42 is the process id that the resulting `Child` must carry. The listeners are
  // attached before `spawn`, so that the first output cannot be missed.
  page.run(R"JS(
    answers['plugin:shell|spawn'] = 42;
    var got = [];
    var command = api.shell.Command.create('ls');
    command.on('close', (p) => got.push(['close', p]));
    command.on('error', (p) => got.push(['error', p]));
    command.stdout.on('data', (line) => got.push(['stdout', line]));
    command.stderr.on('data', (line) => got.push(['stderr', line]));
    command.spawn().then((child) => got.push(['child', child.constructor.name, child.pid]));
  )JS");
  // The channel was sent as "__CHANNEL__:N", so the part after the colon is the callback id to
  // deliver to. The messages go out with the indexes 1, 0, 2, 3, that is, with the first two
  // swapped.
  page.run(R"JS(
    const channel = Number(calls.find((c) => c.cmd === 'plugin:shell|spawn').payload.onEvent.split(':')[1]);
    const send = (index, message) => window.__LUMEX_INTERNALS__.runCallback(channel, { index, message });
    send(1, { event: 'Stderr', payload: 'e1' });
    send(0, { event: 'Stdout', payload: 'o1' });
    send(2, { event: 'Error', payload: 'bad' });
    send(3, { event: 'Terminated', payload: { code: 0, signal: null } });
  )JS");
  // The channel restores the order by index: "e1" with index 1 is held until index 0 has delivered
  // "o1". The event names are mapped as well: "Stdout" and "Stderr" reach the `data` listeners of
  // their streams, "Error" reaches `error`, and "Terminated" reaches `close`. The child comes
  // first, because its promise settled before any message was sent.
  EXPECT_EQ(page.json("got"), Json::parse(R"([["child","Child",42],["stdout","o1"],["stderr","e1"],
      ["error","bad"],["close",{"code":0,"signal":null}]])"));
}

TEST(GlobalApi, EventEmitterIsAPageLocalListenerList) {
  Page page;
  // After the four registrations the order is firstOnce, first, a, once, so the count is 4. The
  // first emit runs them all and removes the two one-time listeners, leaving first and a for the
  // second emit and a count of 2. Removing `a` leaves 1, and removing all leaves 0. `emit` returns
  // whether there was a listener: true, true, then false for 'none', and false again once the list
  // is empty.
  EXPECT_EQ(page.json(R"JS((() => {
    const e = new api.shell.EventEmitter();
    const log = [];
    const a = (x) => log.push('a' + x);
    e.on('n', a).once('n', (x) => log.push('once' + x)).prependListener('n', (x) => log.push('first' + x));
    e.prependOnceListener('n', (x) => log.push('firstOnce' + x));
    const counts = [e.listenerCount('n')];
    const emitted = [e.emit('n', 1), e.emit('n', 2), e.emit('none')];
    counts.push(e.listenerCount('n'));
    e.off('n', a);
    counts.push(e.listenerCount('n'));
    e.removeAllListeners();
    counts.push(e.listenerCount('n'), e.emit('n', 3));
    return [log, counts, emitted];
  })())JS"),
            Json::parse(R"([["firstOnce1","first1","a1","once1","first2","a2"],[4,2,1,0,false],
                            [true,true,false]])"));
}

}  // namespace
}  // namespace lumex::bridge
