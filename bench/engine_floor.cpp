// The engine floor: a bare WebKitGTK window (same size as lumex's) with nothing but a script
// message handler answered through its reply with a string — the fastest bare transport that can
// carry a greeting. It loads the same benchmark page as lumex from the loopback server, so both are
// measured by the same page and the same driver (bench/roundtrip). Runs until it is killed.
// With --world the handler is registered for a script world of its own, and a script in that
// world relays the page's calls and their answers as DOM events: the same hop lumex's bridge
// world makes, so the two floors together show what keeping the channel out of the page's reach
// costs in the engine itself.
// Two beat floors show what a once-a-second event costs the engine: with --push the native side
// evaluates, once a second, the one-line script that dispatches a "heartbeat" event with "ping" in
// the page (the engine's own way to push an event); with --page-timer a 1 s timer in the page
// dispatches the same event (no push at all).
// Usage: engine_floor [--world | --push | --page-timer] [url]   (default http://127.0.0.1:47801/)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "floor_relay.h"

namespace {

gboolean on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                 gpointer) {
  // Read the message as a JSON text and answer with a JSON text that the page parses: a string
  // reply is the fastest bare round trip measured (an object reply makes the engine serialise
  // it). The greeting echoes the name, as lumex's greet does.
  char* text = jsc_value_to_string(value);
  std::string_view message(text);
  std::string name = "bench";
  if (const auto at = message.find("\"name\":\""); at != std::string_view::npos) {
    const auto start = at + 8;
    name = std::string(message.substr(start, message.find('"', start) - start));
  }
  std::string answer = "{\"ok\":true,\"value\":\"Hello, ";
  answer += name;
  answer += "! You've been greeted from Linux!\"}";
  g_free(text);
  JSCValue* result = jsc_value_new_string(jsc_value_get_context(value), answer.c_str());
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
  return TRUE;
}

// Tells the page (in its own world) to call through the relay.
constexpr const char* kMarkerScript = "window.__FLOOR_RELAY__ = true;";

void add_script(WebKitUserContentManager* manager, const char* source, const char* world) {
  WebKitUserScript* script =
      world != nullptr
          ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                             nullptr, nullptr)
          : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

// The beat both beat floors dispatch in the page.
constexpr const char* kBeatScript =
    "window.dispatchEvent(new CustomEvent('heartbeat', {detail: 'ping'}));";

// The page-timer floor's beat: a timer of the page's own, so no beat crosses between processes.
constexpr const char* kPageTimerScript =
    "setInterval(() => window.dispatchEvent(new CustomEvent('heartbeat', {detail: 'ping'})), "
    "1000);";

gboolean on_push(gpointer view) {
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), kBeatScript, -1, nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const std::string_view mode = argc > 1 && argv[1][0] == '-' ? argv[1] : "";
  const bool own_world = mode == "--world";
  const int url_at = mode.empty() ? 1 : 2;
  const char* url = argc > url_at ? argv[url_at] : "http://127.0.0.1:47801/";
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  const char* world = own_world ? "floor-world" : nullptr;
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "floor", world);
  if (own_world) {
    add_script(manager, lumex::bench::kFloorRelayScript, world);
    add_script(manager, kMarkerScript, nullptr);
  }
  if (mode == "--page-timer") add_script(manager, kPageTimerScript, nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::floor", G_CALLBACK(on_call),
                   nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "PAVIN.APP");
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_window_set_default_size(GTK_WINDOW(window), 1050, 680);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
  if (mode == "--push") g_timeout_add_seconds(1, on_push, view);
  gtk_main();
  return 0;
}
