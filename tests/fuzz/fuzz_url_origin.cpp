// Address parsing and origin classification: never crashes, and never takes an address on
// another host for one of the application's own.
#include <cstdint>
#include <string>
#include <string_view>

#include "access/origin.h"
#include "base/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumex;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const Url app = Url::parse("https://live.pavin.app/").value();
  if (auto url = Url::parse(text)) (void)url->port_or_none_if_default();
  const access::Origin origin = access::classify_origin(text, app);
  if (origin.kind == access::Origin::Kind::Local) {
    auto url = Url::parse(text);
    if (!url) __builtin_trap();
    const bool shell = url->scheme() == "appres" || url->scheme() == "bridge";
    std::string host = url->host().value_or("");
    for (char& c : host) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (!shell && (url->scheme() != "https" || host != "live.pavin.app")) __builtin_trap();
  }
  return 0;
}
