/*
 * Answers the page's questions about windows and monitors, and toggles a window between maximised
 * and not. Most commands are rows in two tables, one of query functions and one of state flags, so
 * handle looks the name up, finds the target window and applies the row. Listing windows and
 * finding a monitor by point are handled earlier because they do not take a window label. The JSON
 * and pixel conversions at the top sit outside the private namespace, so other families can use
 * them.
 */
#include "bridge/families/window_family.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "backend/backend.h"
#include "bridge/args.h"
#include "bridge/errors.h"
#include "bridge/shell_services.h"

namespace lumex::bridge {

Json to_json(const backend::PhysicalPosition& position) {
  return {{"x", position.x}, {"y", position.y}};
}
Json to_json(const backend::PhysicalSize& size) {
  return {{"width", size.width}, {"height", size.height}};
}
// The work area is nested as its own position and size pair, in the same shape as the monitor's
// full bounds.
Json to_json(const backend::Monitor& monitor) {
  return {{"name", monitor.name},
          {"scaleFactor", monitor.scale_factor},
          {"position", to_json(monitor.position)},
          {"size", to_json(monitor.size)},
          {"workArea",
           {{"position", to_json(monitor.work_position)}, {"size", to_json(monitor.work_size)}}}};
}

// Turns a page's number into a whole pixel, dropping the fraction towards zero: 12.9 gives 12 and
// -12.9 gives -12. Infinities end at the limits.
int to_pixel(double coordinate) {
  // NaN passes through clamp unchanged, and converting it to int is undefined, so it is caught
  // first.
  if (std::isnan(coordinate)) return 0;
  // Clamping must come before the cast, since a double outside the range of int has no defined
  // conversion.
  return static_cast<int>(std::clamp(coordinate, -double{kMaxPixel}, double{kMaxPixel}));
}

// An absent monitor reaches the page as null rather than as an error.
Json to_json(const std::optional<backend::Monitor>& monitor) {
  return monitor ? to_json(*monitor) : Json();
}

namespace {

using Query = Json (*)(const backend::WindowPort&);

// Queries of a window: the one named by `label`, else the calling page's own.
constexpr std::array<std::pair<std::string_view, Query>, 11> kQueries = {{
    {"title", [](const backend::WindowPort& w) { return Json(w.title()); }},
    {"scale_factor", [](const backend::WindowPort& w) { return Json(w.scale_factor()); }},
    {"inner_position", [](const backend::WindowPort& w) { return to_json(w.inner_position()); }},
    {"outer_position", [](const backend::WindowPort& w) { return to_json(w.outer_position()); }},
    {"inner_size", [](const backend::WindowPort& w) { return to_json(w.inner_size()); }},
    {"outer_size", [](const backend::WindowPort& w) { return to_json(w.outer_size()); }},
    {"theme", [](const backend::WindowPort& w) { return Json(w.theme()); }},
    {"available_monitors",
     [](const backend::WindowPort& w) {
       Json list = Json::array();
       for (const backend::Monitor& m : w.available_monitors()) list.push_back(to_json(m));
       return list;
     }},
    {"current_monitor", [](const backend::WindowPort& w) { return to_json(w.current_monitor()); }},
    {"primary_monitor", [](const backend::WindowPort& w) { return to_json(w.primary_monitor()); }},
    {"cursor_position", [](const backend::WindowPort& w) { return to_json(w.cursor_position()); }},
}};

// The flags of a window's state, one query each.
constexpr std::array<std::pair<std::string_view, bool backend::WindowState::*>, 12> kFlags = {{
    {"is_fullscreen", &backend::WindowState::fullscreen},
    {"is_minimized", &backend::WindowState::minimized},
    {"is_maximized", &backend::WindowState::maximized},
    {"is_focused", &backend::WindowState::focused},
    {"is_decorated", &backend::WindowState::decorated},
    {"is_resizable", &backend::WindowState::resizable},
    {"is_maximizable", &backend::WindowState::maximizable},
    {"is_minimizable", &backend::WindowState::minimizable},
    {"is_closable", &backend::WindowState::closable},
    {"is_visible", &backend::WindowState::visible},
    {"is_enabled", &backend::WindowState::enabled},
    {"is_always_on_top", &backend::WindowState::always_on_top},
}};

// Serves both tables: the return type is the row's second member, a function pointer in one and a
// pointer to a bool member in the other. Both can be null, which stands for "no such command".
template <class Table>
auto find(const Table& table, std::string_view command) -> decltype(table[0].second) {
  for (const auto& [name, entry] : table) {
    if (name == command) return entry;
  }
  return nullptr;
}

class WindowFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return "window"; }

  bool handle(CommandCall& call, ShellServices& host) override {
    const std::string& command = call.command;
    const Args args(call);

    if (command == "get_all_windows") {
      Json labels = Json::array();
      for (const auto& webview : host.webviews()) {
        Json label = webview->window_label();
        // Several web views can share a window, so a label is added only once, in order of first
        // appearance: views in main, main and settings give main, settings.
        if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
      }
      std::move(call.answer).resolve(std::move(labels));
      return true;
    }
    if (command == "monitor_from_point") {
      auto x = args.f64("x");
      // An error in x is carried over into y, so the single check below covers both and x is known
      // to be valid when it is used.
      auto y = x ? args.f64("y") : Result<double>(x.error());
      if (!y) return reject(call, y.error());
      auto window = caller_window(call);
      if (!window) return reject(call, window.error());
      std::move(call.answer).resolve(to_json((*window)->monitor_from_point(*x, *y)));
      return true;
    }
    const Query query = find(kQueries, command);
    bool backend::WindowState::*const flag = find(kFlags, command);
    // All three kinds of command are ruled out before the window is looked up, so a foreign name
    // returns false instead of being rejected for a missing window.
    if (query == nullptr && flag == nullptr && command != "internal_toggle_maximize") return false;

    auto window = named_or_calling_window(call, host, args);
    if (!window) return reject(call, window.error());
    if (query != nullptr) {
      std::move(call.answer).resolve(query(**window));
    } else if (flag != nullptr) {
      // Applies the member pointer to the window's state, so "is_visible" reads its visible field.
      // A new flag needs only a row in the table.
      std::move(call.answer).resolve(Json((*window)->state().*flag));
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

  // The window named by `label`, or, when the page names none (as the drag-region script does),
  // the calling page's own window.
  static Result<std::shared_ptr<backend::WindowPort>> named_or_calling_window(
      const CommandCall& call, ShellServices& host, const Args& args) {
    auto label = args.optional_string("label");
    if (!label) return label.error();
    // An empty label is still a label and is looked up by name; only a missing one selects the
    // caller's window.
    return *label ? labelled_window(host, **label) : caller_window(call);
  }

  // Turns a null window from the host into an error naming the label, so callers that pass the
  // check can dereference the result.
  static Result<std::shared_ptr<backend::WindowPort>> labelled_window(ShellServices& host,
                                                                      const std::string& label) {
    auto window = host.window(label);
    if (!window) return Error{errors::window_not_found(label)};
    return window;
  }

  static Result<std::shared_ptr<backend::WindowPort>> caller_window(const CommandCall& call) {
    // A call without a web view and a web view without a window both end as null here and give the
    // same error, with an empty label.
    auto window = call.webview ? call.webview->window() : nullptr;
    if (!window) return Error{errors::window_not_found("")};
    return window;
  }
};

}  // namespace

std::unique_ptr<CommandFamily> make_window_family() { return std::make_unique<WindowFamily>(); }

}  // namespace lumex::bridge
