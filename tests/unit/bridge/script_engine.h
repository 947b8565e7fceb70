#pragma once

// A JavaScript engine for the page-script tests. Every context shares one virtual machine that is
// never torn down (the engine keeps a few allocations of its own until the process ends), and a
// script that throws fails the running test with the engine's report.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <string_view>

#include "base/json.h"

namespace lumex::bridge {

inline JSCVirtualMachine* script_engine() {
  static JSCVirtualMachine* vm = jsc_virtual_machine_new();
  return vm;
}

// Runs `script` in `context`: the JSON text of its value, or "undefined".
inline std::string run_script(JSCContext* context, std::string_view script) {
  JSCValue* value =
      jsc_context_evaluate(context, script.data(), static_cast<gssize>(script.size()));
  if (JSCException* e = jsc_context_get_exception(context)) {
    ADD_FAILURE() << jsc_exception_report(e) << "\nin: " << script.substr(0, 300);
    jsc_context_clear_exception(context);
  }
  char* text = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
  std::string out = text != nullptr ? text : "undefined";
  g_free(text);
  g_object_unref(value);
  return out;
}

// The page built-ins every context has beside the engine's own: TextEncoder (UTF-8, a lone
// surrogate as U+FFFD) and queueMicrotask.
inline constexpr std::string_view kPageBuiltIns = R"JS(
globalThis.queueMicrotask = (task) => { Promise.resolve().then(task); };
globalThis.TextEncoder = class TextEncoder {
  encode(text) {
    const utf8 = unescape(encodeURIComponent(String(text).toWellFormed()));
    const bytes = new Uint8Array(utf8.length);
    for (let i = 0; i < utf8.length; ++i) bytes[i] = utf8.charCodeAt(i);
    return bytes;
  }
};
)JS";

// One script context of its own on the shared engine.
class ScriptContext {
 public:
  ScriptContext() : context_(jsc_context_new_with_virtual_machine(script_engine())) {
    run(kPageBuiltIns);
  }
  ~ScriptContext() { g_object_unref(context_); }
  ScriptContext(const ScriptContext&) = delete;
  ScriptContext& operator=(const ScriptContext&) = delete;

  JSCContext* get() const { return context_; }
  std::string run(std::string_view script) { return run_script(context_, script); }
  // The value of `expression` as JSON; undefined as null.
  Json json(std::string_view expression) {
    const std::string text = run(expression);
    return text == "undefined" ? Json() : Json::parse(text);
  }

 private:
  JSCContext* context_;
};

}  // namespace lumex::bridge
