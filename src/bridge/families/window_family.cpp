#include "bridge/families/window_family.h"

#include <algorithm>
#include <array>
#include <utility>

#include "bridge/args.h"
#include "bridge/errors.h"
#include "bridge/host.h"
#include "bridge/ports.h"

namespace lumex::bridge {

Json to_json(const PhysicalPosition& position) { return {{"x", position.x}, {"y", position.y}}; }
Json to_json(const PhysicalSize& size) { return {{"width", size.width}, {"height", size.height}}; }
Json to_json(const Monitor& monitor) {
  return {{"name", monitor.name},
          {"scaleFactor", monitor.scale_factor},
          {"position", to_json(monitor.position)},
          {"size", to_json(monitor.size)},
          {"workArea",
           {{"position", to_json(monitor.work_position)}, {"size", to_json(monitor.work_size)}}}};
}

Json to_json(const std::optional<Monitor>& monitor) { return monitor ? to_json(*monitor) : Json(); }

namespace {

using Query = Json (*)(const WindowPort&);

// Queries of the window named by the `label` argument.
constexpr std::array<std::pair<std::string_view, Query>, 19> kLabelQueries = {{
    {"title", [](const WindowPort& w) { return Json(w.title()); }},
    {"scale_factor", [](const WindowPort& w) { return Json(w.scale_factor()); }},
    {"inner_position", [](const WindowPort& w) { return to_json(w.inner_position()); }},
    {"outer_position", [](const WindowPort& w) { return to_json(w.outer_position()); }},
    {"inner_size", [](const WindowPort& w) { return to_json(w.inner_size()); }},
    {"outer_size", [](const WindowPort& w) { return to_json(w.outer_size()); }},
    {"theme", [](const WindowPort& w) { return Json(w.theme()); }},
    {"is_fullscreen", [](const WindowPort& w) { return Json(w.is_fullscreen()); }},
    {"is_minimized", [](const WindowPort& w) { return Json(w.is_minimized()); }},
    {"is_maximized", [](const WindowPort& w) { return Json(w.is_maximized()); }},
    {"is_focused", [](const WindowPort& w) { return Json(w.is_focused()); }},
    {"is_decorated", [](const WindowPort& w) { return Json(w.is_decorated()); }},
    {"is_resizable", [](const WindowPort& w) { return Json(w.is_resizable()); }},
    {"is_maximizable", [](const WindowPort& w) { return Json(w.is_maximizable()); }},
    {"is_minimizable", [](const WindowPort& w) { return Json(w.is_minimizable()); }},
    {"is_closable", [](const WindowPort& w) { return Json(w.is_closable()); }},
    {"is_visible", [](const WindowPort& w) { return Json(w.is_visible()); }},
    {"is_enabled", [](const WindowPort& w) { return Json(w.is_enabled()); }},
    {"is_always_on_top", [](const WindowPort& w) { return Json(w.is_always_on_top()); }},
}};

// Queries that take no label: answered through the calling web view's window.
constexpr std::array<std::pair<std::string_view, Query>, 4> kCallerQueries = {{
    {"available_monitors",
     [](const WindowPort& w) {
       Json list = Json::array();
       for (const Monitor& m : w.available_monitors()) list.push_back(to_json(m));
       return list;
     }},
    {"current_monitor", [](const WindowPort& w) { return to_json(w.current_monitor()); }},
    {"primary_monitor", [](const WindowPort& w) { return to_json(w.primary_monitor()); }},
    {"cursor_position", [](const WindowPort& w) { return to_json(w.cursor_position()); }},
}};

template <std::size_t N>
Query find(const std::array<std::pair<std::string_view, Query>, N>& table,
           std::string_view command) {
  for (const auto& [name, query] : table) {
    if (name == command) return query;
  }
  return nullptr;
}

class WindowFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return "window"; }

  bool handle(CommandCall& call, Host& host) override {
    const std::string& command = call.command;
    const Args args(call);

    if (command == "get_all_windows") {
      Json labels = Json::array();
      for (const auto& webview : host.webviews()) {
        Json label = webview->window_label();
        if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
      }
      std::move(call.answer).resolve(std::move(labels));
      return true;
    }
    if (command == "monitor_from_point") {
      auto x = args.f64("x");
      auto y = x ? args.f64("y") : Result<double>(x.error());
      if (!y) return reject(call, y.error());
      auto window = caller_window(call);
      if (!window) return reject(call, window.error());
      std::move(call.answer).resolve(to_json((*window)->monitor_from_point(*x, *y)));
      return true;
    }
    // The monitor queries answer for the calling window; when the page names a window (as the
    // window objects do), that one is used.
    if (Query query = find(kCallerQueries, command)) {
      auto label = args.optional_string("label");
      if (!label) return reject(call, label.error());
      auto window = *label ? labelled_window(host, **label) : caller_window(call);
      if (!window) return reject(call, window.error());
      std::move(call.answer).resolve(query(**window));
      return true;
    }
    Query query = find(kLabelQueries, command);
    if (query == nullptr && command != "internal_toggle_maximize") return false;

    auto label = args.string("label");
    if (!label) return reject(call, label.error());
    auto window = labelled_window(host, *label);
    if (!window) return reject(call, window.error());
    if (query != nullptr) {
      std::move(call.answer).resolve(query(**window));
    } else {
      (*window)->toggle_maximize();
      std::move(call.answer).resolve(Json());
    }
    return true;
  }

 private:
  static bool reject(CommandCall& call, const Error& error) {
    std::move(call.answer).reject(error.message);
    return true;
  }

  static Result<std::shared_ptr<WindowPort>> labelled_window(Host& host, const std::string& label) {
    auto window = host.window(label);
    if (!window) return Error{errors::window_not_found(label)};
    return window;
  }

  static Result<std::shared_ptr<WindowPort>> caller_window(const CommandCall& call) {
    auto window = call.webview ? call.webview->window() : nullptr;
    if (!window) return Error{errors::window_not_found("")};
    return window;
  }
};

}  // namespace

std::unique_ptr<CommandFamily> make_window_family() { return std::make_unique<WindowFamily>(); }

}  // namespace lumex::bridge
