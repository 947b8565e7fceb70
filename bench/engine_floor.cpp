// The engine floor: a bare WebKitGTK window (same size as lumex's) with nothing but a script
// message handler answered through its reply — the fastest bare transport that can carry a
// greeting. It loads the same benchmark page as lumex from the loopback server, so both are
// measured by the same page and the same driver (bench/roundtrip). Runs until it is killed.
// Usage: engine_floor [url]   (default http://127.0.0.1:47801/)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace {

gboolean on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                 gpointer) {
  // Read the message as lumex does (a JSON text), answer with a greeting-sized JSON value.
  char* text = jsc_value_to_string(value);
  std::string answer = std::string("{\"ok\":true,\"value\":\"Hello, bench! You've been greeted ") +
                       "from Linux!\",\"n\":" + std::to_string(std::string(text).size()) + "}";
  g_free(text);
  JSCValue* result = jsc_value_new_from_json(jsc_value_get_context(value), answer.c_str());
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  const char* url = argc > 1 ? argv[1] : "http://127.0.0.1:47801/";
  gtk_init(&argc, &argv);
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "floor", nullptr);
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
  gtk_main();
  return 0;
}
