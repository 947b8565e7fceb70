/*
 * Builds the JavaScript texts given to a web view by filling placeholders in the embedded scripts.
 * page_scripts() returns the ordered list for the page's own world, while bridge_world_script()
 * returns the one text that holds the invoke key, which therefore appears in none of the page's
 * scripts through this code. Both go through render(), and both take the large-text limit from
 * large_text(), so the two sides of the transport agree on it. The order in which page_scripts()
 * appends is the order of the result.
 */
#include "bridge/page_scripts.h"

#include <string>
#include <utility>

#include "bridge/errors.h"
#include "bridge/transport.h"
#include "platform/os.h"

namespace lumex::embedded {
extern const std::string_view js_bootstrap;
extern const std::string_view js_transport;
extern const std::string_view js_bridge_world;
extern const std::string_view js_metadata;
extern const std::string_view js_freeze_prototype;
extern const std::string_view js_pattern;
extern const std::string_view js_ipc;
extern const std::string_view js_core;
extern const std::string_view js_event_delivery;
extern const std::string_view js_path_constants;
extern const std::string_view js_event_internals;
extern const std::string_view js_drag_region;
extern const std::string_view js_print_override;
extern const std::string_view js_global_api;
extern const std::string_view js_opener_api;
extern const std::string_view js_shell_api;
}  // namespace lumex::embedded

namespace lumex::bridge {

namespace {

using Substitution = std::pair<std::string_view, std::string_view>;  // placeholder, raw value

// Replaces each placeholder with its value written as a JSON literal, so no value can change
// the script around it.
std::string render(std::string_view script, std::initializer_list<Substitution> substitutions) {
  std::string out(script);
  for (const auto& [placeholder, value] : substitutions) {
    // The literal brings its own quotes, so a placeholder stands bare in the script. Numbers go in
    // as strings too: 65536 becomes "65536" with the quotes.
    const std::string literal = to_json_text(Json(std::string(value)));
    // The search goes on behind the inserted literal. A value that contains its own placeholder is
    // thus not replaced again, which would never end.
    for (auto at = out.find(placeholder); at != std::string::npos;
         at = out.find(placeholder, at + literal.size())) {
      out.replace(at, placeholder.size(), literal);
    }
  }
  return out;
}

// The length from which texts travel beside their heads, as both transport scripts read it.
const std::string& large_text() {
  // Static, because a Substitution holds only a view: the digits must outlive the render() call
  // that reads them.
  static const std::string text = std::to_string(kLargeTextCharacters);
  return text;
}

}  // namespace

std::vector<std::string_view> global_api_scripts() {
  namespace js = embedded;
  return {js::js_global_api, js::js_opener_api, js::js_shell_api};
}

std::string wrap_plugin_script(std::string_view script) {
  std::string out = "(function () { ";
  out += script;
  out += " })();";
  return out;
}

std::string bridge_world_script(std::string_view invoke_key) {
  static const std::string max_call_bytes = std::to_string(backend::kMaxCallBytes);
  return render(embedded::js_bridge_world,
                {{"__LUMEX_RENDER_INVOKE_KEY__", invoke_key},
                 {"__LUMEX_RENDER_CALL_EVENT__", kCallEventName},
                 {"__LUMEX_RENDER_ANSWER_EVENT__", kAnswerEventName},
                 {"__LUMEX_RENDER_MAX_CALL_BYTES__", max_call_bytes},
                 {"__LUMEX_RENDER_CALL_TOO_LARGE__", errors::kCallTooLarge},
                 {"__LUMEX_RENDER_LARGE_TEXT__", large_text()}});
}

std::vector<std::string> page_scripts(const PageScriptSettings& settings) {
  namespace js = embedded;
  std::vector<std::string> scripts;
  // Eight covers the fixed scripts: bootstrap, transport, metadata, the joined initialisation and
  // the four built-in ones. Skipped empty plug-in scripts only leave room unused.
  scripts.reserve(8 + settings.plugin_scripts.size() + settings.global_api_scripts.size());

  scripts.emplace_back(js::js_bootstrap);
  scripts.push_back(render(js::js_transport, {{"__LUMEX_RENDER_CALL_EVENT__", kCallEventName},
                                              {"__LUMEX_RENDER_ANSWER_EVENT__", kAnswerEventName},
                                              {"__LUMEX_RENDER_OS_NAME__", platform::os_name()},
                                              {"__LUMEX_RENDER_LARGE_TEXT__", large_text()}}));
  scripts.push_back(
      render(js::js_metadata, {{"__LUMEX_RENDER_WINDOW_LABEL__", settings.window_label},
                               {"__LUMEX_RENDER_WEBVIEW_LABEL__", settings.webview_label}}));

  // The initialisation parts form one list entry and run as a single script. The line feeds keep a
  // line comment at the end of one part from swallowing the start of the next.
  std::string init;
  if (settings.freeze_object_prototype) init += js::js_freeze_prototype;
  init += render(js::js_pattern, {{"__LUMEX_RENDER_PATTERN__", kDirectPattern}});
  init += '\n';
  init += js::js_ipc;
  init += '\n';
  init += render(js::js_core, {{"__LUMEX_RENDER_CALL_NOT_SENT__", errors::kCallNotSent}});
  init += '\n';
  init += js::js_event_delivery;
  scripts.push_back(std::move(init));

  for (const std::string& script : settings.plugin_scripts) {
    if (!script.empty()) scripts.push_back(wrap_plugin_script(script));
  }
  // Kept in a named string because the list below holds views. A view of render()'s temporary
  // result would dangle by the time the loop reads it.
  const std::string drag_region =
      render(js::js_drag_region, {{"__LUMEX_RENDER_OS_NAME__", platform::os_name()}});
  for (std::string_view builtin : {js::js_path_constants, js::js_event_internals,
                                   std::string_view(drag_region), js::js_print_override}) {
    scripts.push_back(wrap_plugin_script(builtin));
  }
  // Added without the function wrapper, so they get no scope of their own here.
  for (std::string_view script : settings.global_api_scripts) scripts.emplace_back(script);
  return scripts;
}

}  // namespace lumex::bridge
