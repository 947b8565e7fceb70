/*
 * Turns page requests into answers: assets come from the application context, while bridge calls,
 * arriving as scheme requests or as script messages that may hold several calls, go to the
 * runtime's dispatcher. Both bridge paths read the input, compare its invoke key, then look up the
 * page its token names before dispatching. The dispatcher's answers return through the main loop,
 * so the responder runs there wherever the command finished; early refusals are answered at once.
 */
#include "shell/page_transport.h"

#include "bridge/errors.h"
#include "bridge/invoke_key.h"
#include "bridge/message_batch.h"
#include "bridge/transport.h"
#include "platform/files.h"

namespace lumex::shell {

namespace {

backend::SchemeResponse asset_response(const AppContext& context, std::string_view path) {
  const auto asset = context.assets.get(path.empty() ? "/" : path);
  if (!asset) return {404, {{"Content-Type", "text/plain"}}, {}};
  return {200,
          {{"Content-Type", platform::media_type(path, *asset)}},
          backend::Bytes(asset->begin(), asset->end())};
}

}  // namespace

bool wants_call_body(const backend::SchemeRequest& request, std::string_view invoke_key) {
  // A bridge request without the key costs no more than its headers.
  return request.scheme == backend::kBridgeScheme && request.method != "OPTIONS" &&
         bridge::scheme_key_matches(request.headers, invoke_key);
}

void answer_scheme_request(Runtime& runtime, std::shared_ptr<backend::WebviewPort> from,
                           backend::SchemeRequest request,
                           std::function<void(backend::SchemeResponse)> respond) {
  const std::string& invoke_key = runtime.invoke_key();
  if (request.scheme == backend::kAssetScheme)
    return respond(asset_response(runtime.context(), request.path));
  if (request.method == "OPTIONS") return respond(bridge::preflight_response());
  // Tested before the request is moved into the parser below, so an oversized call is refused with
  // its own error rather than a parsing one.
  if (request.body_too_large) return respond(bridge::error_response(bridge::errors::kCallTooLarge));
  auto call = bridge::call_from_scheme_request(std::move(request), invoke_key);
  if (!call) return respond(bridge::error_response(call.error().message));
  // With a wrong key no page is looked up: the call goes on with its page unset, and the
  // dispatcher drops and reports it. The lookup needs `from`, so it comes before the move below.
  if (bridge::invoke_keys_equal(call->invoke_key, invoke_key)) {
    // A call of a document that has been replaced is dropped: nothing of it may reach the next.
    call->page = runtime.page_of(from, call->page_token);
    if (call->page == nullptr) return respond(bridge::dropped_response());
  }
  call->webview = std::move(from);
  runtime.dispatch(
      std::move(*call),
      bridge::Answer([respond = std::move(respond)](std::optional<bridge::Reply> reply) {
        auto response = reply ? bridge::scheme_response(*reply) : bridge::dropped_response();
        backend::run_on_main([respond, response = std::move(response)] { respond(response); });
      }));
}

void answer_script_message(Runtime& runtime, std::shared_ptr<backend::WebviewPort> from,
                           std::string message,
                           std::function<void(std::optional<std::string>)> reply) {
  const std::string& invoke_key = runtime.invoke_key();
  auto posted = bridge::read_message(message, invoke_key);
  if (!posted) return reply(bridge::message_reply({true, Json(posted.error().message)}));
  if (!bridge::invoke_keys_equal(posted->invoke_key, invoke_key)) {
    // The dispatcher drops (and reports) a call with a wrong key; the reply goes unanswered.
    bridge::PageCall call;
    call.invoke_key = std::move(posted->invoke_key);
    call.webview = std::move(from);
    runtime.dispatch(std::move(call), bridge::Answer([](std::optional<bridge::Reply>) {}));
    return reply(std::nullopt);
  }
  // A message of a document that has been replaced is dropped whole: nothing of it may reach
  // the next.
  auto page = runtime.page_of(from, posted->page_token);
  if (page == nullptr || posted->calls.empty()) return reply(std::nullopt);
  auto batch = std::make_shared<bridge::MessageBatch>(posted->calls.size(), std::move(reply), page);
  // Read once, so every call of the message is built with the same address.
  const std::string page_url = from->url();
  for (std::size_t i = 0; i < posted->calls.size(); ++i) {
    auto call = bridge::call_from_line(*posted, posted->calls[i], page_url);
    if (!call) {
      // A line that cannot be read fails alone: if the second of three is bad, slot 1 takes the
      // error and the other two are still dispatched.
      batch->refused(i, bridge::Reply{true, Json(call.error().message)});
      continue;
    }
    call->page = page;
    call->webview = from;
    // Copied out before the call is moved away, because the answer needs both to reach the right
    // callback.
    const std::uint32_t callback = call->callback, error = call->error;
    runtime.dispatch(
        std::move(*call),
        bridge::Answer([batch, i, callback, error](std::optional<bridge::Reply> answer) {
          backend::run_on_main([batch, i, callback, error, answer = std::move(answer)] {
            batch->answered(i, callback, error, answer);
          });
        }));
  }
  batch->dispatched();
}

}  // namespace lumex::shell
