#pragma once
// A call from a page as the native side receives it, independent of the transport that carried it.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "backend/backend_fwd.h"
#include "base/json.h"

namespace lumex::bridge {

class PageLoad;

using Bytes = std::vector<std::uint8_t>;
// Arguments (or a result): a JSON value, normally an object of named arguments, or raw bytes.
using Payload = std::variant<Json, Bytes>;
using Headers = std::vector<std::pair<std::string, std::string>>;

struct PageCall {
  std::string key;  // command key exactly as the page sent it
  Payload payload = Json::object();
  Headers headers;  // lower-case names
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  std::string invoke_key;
  // Where the call came from, as the engine reports it (never taken from what the page sends).
  std::string url;
  std::shared_ptr<backend::WebviewPort> webview;
  // The calling document's token (chosen by its bridge world) and the page load it names.
  std::string page_token;
  std::shared_ptr<PageLoad> page;
  // The document's first message: it names its token and asks for nothing.
  bool announce = false;
};

}  // namespace lumex::bridge
