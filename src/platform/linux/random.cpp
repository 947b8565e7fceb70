// getrandom(2).
#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

#include "platform/failure.h"

namespace lumex::platform {

Failure fill_random(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // One call may deliver fewer bytes than asked: if 256 of 300 arrive, the next asks for the
    // remaining 44 at offset 256. An empty span makes no call.
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return error_text(errno);
    }
    filled += static_cast<std::size_t>(got);
  }
  return std::nullopt;
}

}  // namespace lumex::platform
