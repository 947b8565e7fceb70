/*
 * Connects web pages to the application over two channels: custom URI schemes, which carry bridge
 * calls and assets, and a script message handler. A bridge call from either channel is parsed with
 * the client's invoke key, given its webview's port and dispatched to the client. The answer may
 * come on another thread, so it is moved to the main thread before WebKit is touched. Views and
 * signal closures hold ports weakly, while the client sits in a file-wide pointer that must be set
 * before a callback runs.
 */
#include "shell/gtk/bridge_transport.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <optional>
#include <string>
#include <utility>

#include "bridge/transport.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/web_context.h"

namespace lumex::shell::gtk {

namespace {

// attach_port stores the weak port reference on the view under this key, and port_of reads it
// back.
constexpr char kPortKey[] = "lumex-webview-port";

// Not owned. The scheme callbacks are registered without user data and find the client here, so it
// must outlive every callback and pending request.
PlatformClient* g_client = nullptr;

using PortRef = std::weak_ptr<GtkWebviewPort>;

// Returns null when there is no view, when no port was attached to it, or when the attached port
// has already been destroyed.
std::shared_ptr<GtkWebviewPort> port_of(WebKitWebView* view) {
  if (view == nullptr) return nullptr;
  const auto* ref = static_cast<PortRef*>(g_object_get_data(G_OBJECT(view), kPortKey));
  return ref != nullptr ? ref->lock() : nullptr;
}

void finish(WebKitURISchemeRequest* request, const bridge::SchemeResponse& response) {
  // g_bytes_new copies the body and the stream takes its own reference to the bytes, so neither
  // the response nor this reference has to outlive the call.
  GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  auto answer = adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    // Header names are compared without regard to case. The type is also set on the answer itself,
    // besides being sent as a header; if several match, the last one wins.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(answer.get(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

// Reads at most kMaxCallBytes; nothing when the body is larger.
std::optional<bridge::Bytes> read_body(WebKitURISchemeRequest* request) {
  bridge::Bytes body;
  auto stream = adopt(webkit_uri_scheme_request_get_http_body(request));
  // A request without a body gives empty bytes; nullopt is kept for a body over the limit, which
  // the caller answers with an error.
  if (stream == nullptr) return body;
  std::uint8_t chunk[16384];
  for (;;) {
    const gssize got = g_input_stream_read(stream.get(), chunk, sizeof chunk, nullptr, nullptr);
    if (got <= 0) break;
    // Checked before appending, so the buffer never grows past the limit: a body of exactly
    // kMaxCallBytes passes, one byte more is refused.
    if (body.size() + static_cast<std::size_t>(got) > bridge::kMaxCallBytes) return std::nullopt;
    body.insert(body.end(), chunk, chunk + got);
  }
  return body;
}

// Method, path, headers and the engine's word on the calling frame; the body is read later.
bridge::SchemeRequest scheme_request(WebKitURISchemeRequest* request) {
  bridge::SchemeRequest out;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  out.method = method != nullptr ? method : "GET";
  const char* path = webkit_uri_scheme_request_get_path(request);
  out.path = path != nullptr ? path : "";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          static_cast<bridge::Headers*>(data)->emplace_back(name, value);
        },
        &out.headers);
    // The engine sets these for the frame that made the request; the page cannot.
    const char* origin = soup_message_headers_get_one(headers, "Origin");
    // Referer counts only when Origin is absent. With neither, the origin is left empty.
    if (origin == nullptr) origin = soup_message_headers_get_one(headers, "Referer");
    out.origin = origin != nullptr ? origin : "";
  }
  return out;
}

void on_bridge_request(WebKitURISchemeRequest* request, gpointer) {
  bridge::SchemeRequest incoming = scheme_request(request);
  // Answered before the key is looked at, because a CORS preflight only announces the custom
  // headers of the request to come and does not carry their values.
  if (incoming.method == "OPTIONS") return finish(request, bridge::preflight_response());
  // A request without the key costs no more than its headers: its body is never read.
  if (bridge::scheme_key_matches(incoming.headers, g_client->invoke_key())) {
    auto body = read_body(request);
    if (!body) return finish(request, bridge::error_response(bridge::kCallTooLarge));
    incoming.body = std::move(*body);
  }
  // A request whose key did not match also gets here, with an empty body. A parse error is
  // answered at once and nothing is dispatched.
  auto call = bridge::call_from_scheme_request(std::move(incoming), g_client->invoke_key());
  if (!call) return finish(request, bridge::error_response(call.error().message));
  call->webview = port_of(webkit_uri_scheme_request_get_web_view(request));
  // The request stays alive until the answer comes, possibly from a pool thread.
  auto pending = share_released_on_main(request);
  g_client->dispatch(
      std::move(*call), bridge::Answer([pending](std::optional<bridge::Reply> reply) {
        // An answer without a reply still produces a response, so the page's request does not stay
        // open when a call is dropped.
        auto response = reply ? bridge::scheme_response(*reply) : bridge::dropped_response();
        // The response is built on the answering thread and moved into the closure; only finishing
        // the request has to wait for the main thread.
        platform::run_on_main(
            [pending, response = std::move(response)] { finish(pending.get(), response); });
      }));
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const auto asset = g_client->asset(path != nullptr ? path : "/");
  if (!asset) {
    return finish(request, bridge::SchemeResponse{404, {{"Content-Type", "text/plain"}}, {}});
  }
  // The type is guessed from both the path and the content, then turned into a MIME type; when
  // that gives none, the generic binary type is sent.
  GCharPtr type(g_content_type_guess(path, asset->data(), asset->size(), nullptr));
  GCharPtr mime(g_content_type_get_mime_type(type.get()));
  finish(request,
         bridge::SchemeResponse{200,
                                {{"Content-Type", mime ? mime.get() : "application/octet-stream"}},
                                bridge::Bytes(asset->begin(), asset->end())});
}

using SharedReply = std::shared_ptr<WebKitScriptMessageReply>;

// Callable from any thread: the JavaScript string is created inside the main-thread closure, which
// holds the reply and the context until it has run.
void send_reply(const SharedReply& reply, const std::shared_ptr<JSCContext>& context,
                std::string text) {
  platform::run_on_main([reply, context, text = std::move(text)] {
    auto js = adopt(jsc_value_new_string(context.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply.get(), js.get());
  });
}

// Returns FALSE when the port is gone, leaving the message unhandled. TRUE tells WebKit that the
// message is taken, even though the reply may follow after this function has returned.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  const auto port = static_cast<PortRef*>(data)->lock();
  if (port == nullptr) return FALSE;
  // The signal lends the reply only for the duration of the handler, so a reference of its own is
  // taken for the later answer.
  auto shared_reply = share_released_on_main(webkit_script_message_reply_ref(reply),
                                             webkit_script_message_reply_unref);
  auto context = share_released_on_main(jsc_value_get_context(value));
  GCharPtr text(jsc_value_to_string(value));
  // The calling address is taken from the port, not from the message text, which the sender
  // controls.
  auto call =
      bridge::call_from_message(text ? text.get() : "", port->url(), g_client->invoke_key());
  if (!call) {
    // A message that cannot be parsed is answered with the error's message, so the script's
    // promise is settled.
    send_reply(shared_reply, context, bridge::message_reply({true, Json(call.error().message)}));
    return TRUE;
  }
  call->webview = port;
  g_client->dispatch(std::move(*call),
                     bridge::Answer([shared_reply, context](std::optional<bridge::Reply> answer) {
                       // A dropped call is released unanswered.
                       if (answer) send_reply(shared_reply, context, bridge::message_reply(*answer));
                     }));
  return TRUE;
}

// Frees only the heap-allocated weak reference, not the port. The second form has the signature
// that signal closures ask for.
void delete_port_ref(gpointer data) { delete static_cast<PortRef*>(data); }
void delete_port_ref_closure(gpointer data, GClosure*) { delete_port_ref(data); }

}  // namespace

void register_schemes(PlatformClient& client) {
  g_client = &client;
  WebKitWebContext* context = web_context(client);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  const std::string bridge_scheme(bridge::kBridgeScheme), asset_scheme(bridge::kAssetScheme);
  for (const std::string& scheme : {bridge_scheme, asset_scheme}) {
    // Secure keeps requests to these schemes from being blocked as mixed content on secure pages;
    // CORS-enabled lets pages of another origin send them cross-origin requests.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }
  webkit_web_context_register_uri_scheme(context, bridge_scheme.c_str(), on_bridge_request, nullptr,
                                         nullptr);
  webkit_web_context_register_uri_scheme(context, asset_scheme.c_str(), on_asset_request, nullptr,
                                         nullptr);
}

// The view owns the weak reference and deletes it when the view is finalized or another port is
// attached. Being weak, it does not prolong the port's life.
void attach_port(WebKitWebView* view, const std::shared_ptr<GtkWebviewPort>& port) {
  g_object_set_data_full(G_OBJECT(view), kPortKey, new PortRef(port), delete_port_ref);
}

void connect_script_messages(PlatformClient& client, WebKitUserContentManager* manager,
                             const std::shared_ptr<GtkWebviewPort>& port) {
  g_client = &client;
  const std::string name(bridge::kMessageHandlerName);
  // The signal's detail must equal the name registered below, or the handler would not be called.
  const std::string signal = "script-message-with-reply-received::" + name;
  // Connected before the handler is registered, so no message can arrive unheard. The closure owns
  // its weak reference and frees it when the signal is disconnected or the manager goes away.
  g_signal_connect_data(manager, signal.c_str(), G_CALLBACK(on_script_message), new PortRef(port),
                        delete_port_ref_closure, GConnectFlags{});
  // Only the bridge's own script world gets the channel: page scripts and frames cannot post.
  const std::string world(bridge::kBridgeWorldName);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, name.c_str(),
                                                                         world.c_str());
}

}  // namespace lumex::shell::gtk
