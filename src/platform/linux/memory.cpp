#include "platform/memory.h"

#include <malloc.h>

namespace lumex::platform {

void release_free_memory() { malloc_trim(0); }

void reuse_large_blocks(std::size_t largest, std::size_t kept) {
  // The allocator takes at most 32 MiB as the mapping threshold on a 64-bit system.
  constexpr std::size_t kMostThreshold = std::size_t{32} << 20;
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(largest < kMostThreshold ? largest : kMostThreshold));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kept));
}

}  // namespace lumex::platform
