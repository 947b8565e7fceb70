#pragma once
// Handing memory the process has freed back to the system, and keeping it between large calls.

#include <cstddef>

namespace lumex::platform {

// Makes blocks of up to `largest` bytes come from the allocator's heap, where the next large
// block reuses their pages, rather than from mappings of their own, which the system takes back
// the moment a block is freed (so that every large call faults its pages in afresh); and keeps
// up to `kept` free bytes at the heap's top. What a burst of large calls leaves free goes back
// with release_free_memory() once it ends.
void reuse_large_blocks(std::size_t largest, std::size_t kept);

// Returns to the system the free memory the allocator keeps for later allocations. It walks the
// allocator's free lists: call it once after a burst of large allocations, not on every call.
void release_free_memory();

}  // namespace lumex::platform
