#pragma once
// Large page calls and answers pass through buffers of their size (the message text, the parsed
// call, the answer and its text). Once they are freed the allocator keeps their pages for later
// allocations, so a few large calls would leave the application process megabytes larger for
// the rest of its life. A moment after the last large transfer of a burst, those pages go back
// to the system.

#include <cstddef>

namespace lumex::backend::gtk {

// Transfers from this size on count as large.
inline constexpr std::size_t kLargeTransferBytes = 256 * 1024;

// Notes a transfer of `bytes` between the page and the native side; main thread only.
void transferred(std::size_t bytes);

}  // namespace lumex::backend::gtk
