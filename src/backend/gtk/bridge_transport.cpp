#include "backend/gtk/bridge_transport.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "backend/gtk/gobject_ptr.h"
#include "backend/gtk/memory_release.h"
#include "backend/gtk/web_context.h"

namespace lumex::backend::gtk {

namespace {

constexpr char kPortKey[] = "lumex-webview-port";

using PortRef = std::weak_ptr<GtkWebviewPort>;

// What a content manager's message handler reaches: the host, and the web view it serves.
struct MessageTarget {
  Host& host;
  PortRef port;
};

std::shared_ptr<GtkWebviewPort> port_of(WebKitWebView* view) {
  if (view == nullptr) return nullptr;
  const auto* ref = static_cast<PortRef*>(g_object_get_data(G_OBJECT(view), kPortKey));
  return ref != nullptr ? ref->lock() : nullptr;
}

void finish(WebKitURISchemeRequest* request, const SchemeResponse& response) {
  transferred(response.body.size());
  const GBytesPtr bytes(g_bytes_new(response.body.data(), response.body.size()));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto answer = adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(answer.get(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

// Reads at most kMaxCallBytes; nothing when the body is larger.
std::optional<Bytes> read_body(WebKitURISchemeRequest* request) {
  Bytes body;
  auto stream = adopt(webkit_uri_scheme_request_get_http_body(request));
  if (stream == nullptr) return body;
  std::uint8_t chunk[16384];
  for (;;) {
    const gssize got = g_input_stream_read(stream.get(), chunk, sizeof chunk, nullptr, nullptr);
    if (got <= 0) break;
    if (body.size() + static_cast<std::size_t>(got) > kMaxCallBytes) return std::nullopt;
    body.insert(body.end(), chunk, chunk + got);
  }
  return body;
}

// Scheme, method, path, headers and the engine's word on the calling frame; the body is read
// later, if at all.
SchemeRequest scheme_request(WebKitURISchemeRequest* request) {
  SchemeRequest out;
  const char* scheme = webkit_uri_scheme_request_get_scheme(request);
  out.scheme = scheme != nullptr ? scheme : "";
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  out.method = method != nullptr ? method : "GET";
  const char* path = webkit_uri_scheme_request_get_path(request);
  out.path = path != nullptr ? path : "";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          static_cast<Headers*>(data)->emplace_back(name, value);
        },
        &out.headers);
    // The engine sets these for the frame that made the request; the page cannot.
    const char* origin = soup_message_headers_get_one(headers, "Origin");
    if (origin == nullptr) origin = soup_message_headers_get_one(headers, "Referer");
    out.origin = origin != nullptr ? origin : "";
  }
  return out;
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  Host& host = *static_cast<Host*>(data);
  SchemeRequest incoming = scheme_request(request);
  if (host.wants_body(incoming)) {
    auto body = read_body(request);
    if (body) {
      transferred(body->size());
      incoming.body = std::move(*body);
    } else {
      // What was read before the limit was passed goes back once the burst ends.
      transferred(kMaxCallBytes);
      incoming.body_too_large = true;
    }
  }
  // The request stays alive until the answer comes; its last reference goes on the main thread.
  auto pending = share_released_on_main(request);
  host.scheme_request(
      port_of(webkit_uri_scheme_request_get_web_view(request)), std::move(incoming),
      [pending](const SchemeResponse& response) { finish(pending.get(), response); });
}

using SharedReply = std::shared_ptr<WebKitScriptMessageReply>;

// The characters of a JavaScript string, read through its length property.
double string_length(JSCValue* value) {
  auto length = adopt(jsc_value_object_get_property(value, "length"));
  return jsc_value_to_double(length.get());
}

// At most the first `characters` of a string, and never past its first line feed.
std::string string_head(JSCValue* value, int characters) {
  auto line =
      adopt(jsc_value_object_invoke_method(value, "indexOf", G_TYPE_STRING, "\n", G_TYPE_NONE));
  const int end = jsc_value_to_int32(line.get());
  auto head = adopt(jsc_value_object_invoke_method(value, "slice", G_TYPE_INT, 0, G_TYPE_INT,
                                                   end >= 0 && end < characters ? end : characters,
                                                   G_TYPE_NONE));
  GCharPtr text(jsc_value_to_string(head.get()));
  return text ? std::string(text.get()) : std::string();
}

// The text of a message: a string, or a large call posted beside its head as [head, call] (so
// the bridge world need not copy the call into one string with its head), joined here. Only the
// head of a text over kMaxCallBytes goes on, without its line feed: enough for the host to check
// the key and refuse the call as too large. The list's parts are measured before they are
// converted, so a huge call is never converted whole; a string is converted at once, since the
// bridge world posts only short texts as strings and measuring costs the engine a value per
// message.
std::string message_text(JSCValue* value) {
  constexpr int kHeadCharacters = 256;
  constexpr auto kLimit = static_cast<double>(kMaxCallBytes);
  if (jsc_value_is_array(value)) {
    auto head = adopt(jsc_value_object_get_property_at_index(value, 0));
    auto call = adopt(jsc_value_object_get_property_at_index(value, 1));
    if (!jsc_value_is_string(head.get()) || !jsc_value_is_string(call.get())) return {};
    if (string_length(head.get()) + string_length(call.get()) > kLimit) {
      return string_head(head.get(), kHeadCharacters);
    }
    GCharPtr head_text(jsc_value_to_string(head.get()));
    GCharPtr call_text(jsc_value_to_string(call.get()));
    std::string text(head_text.get());
    text += call_text.get();
    return text;
  }
  GCharPtr converted(jsc_value_to_string(value));
  if (!converted) return {};
  std::string text(converted.get());
  if (text.size() > kMaxCallBytes) {
    const auto line = text.find('\n');
    text.resize(std::min<std::size_t>(line, kHeadCharacters));
  }
  return text;
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto& target = *static_cast<MessageTarget*>(data);
  const auto port = target.port.lock();
  if (port == nullptr) return FALSE;
  auto shared_reply = share_released_on_main(webkit_script_message_reply_ref(reply),
                                             webkit_script_message_reply_unref);
  auto context = share_released_on_main(jsc_value_get_context(value));
  std::string text = message_text(value);
  transferred(text.size());
  target.host.script_message(
      port, std::move(text), [shared_reply, context](const std::optional<std::string>& answer) {
        // Nothing: the reply is released unanswered.
        if (!answer) return;
        transferred(answer->size());
        auto js = adopt(jsc_value_new_string(context.get(), answer->c_str()));
        webkit_script_message_reply_return_value(shared_reply.get(), js.get());
      });
  return TRUE;
}

void delete_port_ref(gpointer data) { delete static_cast<PortRef*>(data); }
void delete_message_target(gpointer data, GClosure*) { delete static_cast<MessageTarget*>(data); }

}  // namespace

void register_schemes(Host& host) {
  WebKitWebContext* context = web_context(host);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  const std::string bridge_scheme(kBridgeScheme), asset_scheme(kAssetScheme);
  for (const std::string& scheme : {bridge_scheme, asset_scheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }
  for (const std::string& scheme : {bridge_scheme, asset_scheme}) {
    // The host outlives the web context: both last until the process ends.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_scheme_request, &host,
                                           nullptr);
  }
}

void attach_port(WebKitWebView* view, const std::shared_ptr<GtkWebviewPort>& port) {
  g_object_set_data_full(G_OBJECT(view), kPortKey, new PortRef(port), delete_port_ref);
}

void connect_script_messages(Host& host, WebKitUserContentManager* manager,
                             const std::shared_ptr<GtkWebviewPort>& port) {
  const std::string name(kMessageHandlerName);
  const std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect_data(manager, signal.c_str(), G_CALLBACK(on_script_message),
                        new MessageTarget{host, port}, delete_message_target, GConnectFlags{});
  // Only the bridge's own script world gets the channel: page scripts and frames cannot post.
  const std::string world(kBridgeWorldName);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, name.c_str(),
                                                                         world.c_str());
}

}  // namespace lumex::backend::gtk
