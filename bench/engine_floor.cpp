// The engine floor: a bare WebKitGTK window whose page makes N sequential round trips over a
// script message answered through its reply, the fastest bare transport that can carry a
// greeting. Prints one line, "floor_message_reply_us_per_call <value>", and exits.
// Usage: engine_floor [calls]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

gboolean on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                 gpointer) {
  char* text = jsc_value_to_string(value);
  std::string answer =
      std::string("{\"ok\":true,\"value\":\"Hello, ") + "bench" +
      "! You've been greeted from Linux!\",\"n\":" + std::to_string(std::string(text).size()) + "}";
  g_free(text);
  JSCValue* result = jsc_value_new_from_json(jsc_value_get_context(value), answer.c_str());
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
  return TRUE;
}

void on_done(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::printf("floor_message_reply_us_per_call %s\n", text);
  std::fflush(stdout);
  g_free(text);
  gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 5000;
  gtk_init(&argc, &argv);
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "floor", nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, "done");
  g_signal_connect(manager, "script-message-with-reply-received::floor", G_CALLBACK(on_call),
                   nullptr);
  g_signal_connect(manager, "script-message-received::done", G_CALLBACK(on_done), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  gtk_widget_show_all(window);

  const std::string page = R"(<!doctype html><script>
(async () => {
  const post = (m) => window.webkit.messageHandlers.floor.postMessage(m);
  const one = async () => {
    const reply = await post(JSON.stringify({cmd: 'greet', callback: 1, error: 2,
                                             payload: {name: 'bench'}, headers: [], bytes: false}));
    if (!reply.ok) throw new Error('bad reply');
  };
  for (let i = 0; i < 200; i++) await one();
  const calls = )" + std::to_string(calls) +
                           R"(;
  const start = performance.now();
  for (let i = 0; i < calls; i++) await one();
  const us = (performance.now() - start) * 1000 / calls;
  window.webkit.messageHandlers.done.postMessage(us.toFixed(1));
})();
</script>)";
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page.c_str(), "http://127.0.0.1/");
  gtk_main();
  return 0;
}
