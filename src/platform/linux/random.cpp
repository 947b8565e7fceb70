// getrandom(2).
#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace lumex::platform {

Failure fill_random(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked for, so each pass continues after those already
  // filled; an empty span succeeds without a call.
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      // An interrupted call wrote nothing, so it is repeated at the same offset.
      if (errno == EINTR) continue;
      return std::error_code(errno, std::generic_category()).message();
    }
    filled += static_cast<std::size_t>(got);
  }
  return std::nullopt;
}

}  // namespace lumex::platform
