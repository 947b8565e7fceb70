#pragma once
// The two roads of a page call from the back-end into the dispatcher (custom scheme, script
// message) and the asset scheme beside them: what the runtime does for its backend::Host hooks
// wants_body, scheme_request and script_message.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backend/backend.h"
#include "shell/runtime.h"

namespace lumex::shell {

// Whether the body of a custom-scheme request is worth reading: a bridge call with the right key.
bool wants_call_body(const backend::SchemeRequest& request, std::string_view invoke_key);

// Answers an asset request, a preflight or a page call; `respond` runs once, on the main thread.
void answer_scheme_request(Runtime& runtime, std::shared_ptr<backend::WebviewPort> from,
                           backend::SchemeRequest request,
                           std::function<void(backend::SchemeResponse)> respond);

// Dispatches the calls of one script message; `reply` runs once, on the main thread.
void answer_script_message(Runtime& runtime, std::shared_ptr<backend::WebviewPort> from,
                           std::string message,
                           std::function<void(std::optional<std::string>)> reply);

}  // namespace lumex::shell
