#pragma once
// Handing memory the process has freed back to the system.

namespace lumex::platform {

// Returns to the system the free memory the allocator keeps for later allocations. It walks the
// allocator's free lists: call it once after a burst of large allocations, not on every call.
void release_free_memory();

}  // namespace lumex::platform
