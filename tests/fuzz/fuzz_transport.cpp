// The transport parsers: a posted message, a scheme request (headers and body) and the bounded
// JSON reader. Nothing crashes; what is read is within the bounds.
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/transport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumex::bridge;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kKey = "0123456789abcdefghij";

  const auto json = parse_call_json(text, "bad");
  if (json) (void)to_json_text(*json);
  // The fast reader and the JSON library agree on every text without escaped code units (which
  // the reader first mends) and within the nesting limit: the same value, or both refuse.
  if (text.find("\\u") == std::string_view::npos && text.size() < 2000) {
    const lumex::Json expected = lumex::Json::parse(text, nullptr, false);
    if (!json && json.error().message == "bad" && !expected.is_discarded()) __builtin_trap();
    if (json && (expected.is_discarded() || *json != expected)) __builtin_trap();
  }
  // As a message with the right key (every line a call), and as one with the text itself in the
  // key's place.
  const std::string message = std::string(kKey) + "0123456789abcdef0123456789abcdef" +
                              "https://a.example/\n" + std::string(text);
  if (auto posted = read_message(message, kKey)) {
    for (std::string_view line : posted->calls) {
      if (line.find('\n') != std::string_view::npos) __builtin_trap();
      if (auto call = call_from_line(*posted, line, "https://a.example/")) {
        (void)to_json_text(std::get_if<lumex::Json>(&call->payload)
                               ? *std::get_if<lumex::Json>(&call->payload)
                               : lumex::Json());
      }
    }
  }
  (void)call_from_message(text, "https://a.example/", kKey);

  // As a scheme request: the first line is the path, then header lines "name:value" up to an
  // empty line, then the body.
  lumex::backend::SchemeRequest request;
  request.method = "POST";
  std::size_t at = text.find('\n');
  request.path = std::string(text.substr(0, at));
  while (at != std::string_view::npos) {
    const std::size_t start = at + 1;
    at = text.find('\n', start);
    const std::string_view line =
        text.substr(start, at == std::string_view::npos ? at : at - start);
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    request.headers.emplace_back(
        std::string(line.substr(0, colon)),
        colon == std::string_view::npos ? "" : std::string(line.substr(colon + 1)));
  }
  if (at != std::string_view::npos) {
    const std::string_view body = text.substr(at + 1);
    request.body.assign(body.begin(), body.end());
  }
  request.headers.emplace_back("Lumex-Invoke-Key", std::string(kKey));
  if (auto call = call_from_scheme_request(request, kKey)) {
    (void)scheme_response(Reply{false, call->payload});
  }
  return 0;
}
