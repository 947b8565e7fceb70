#pragma once
// Large page calls and answers pass through buffers of their size (the message text, the parsed
// call, the answer and its text). During a burst of large calls the allocator keeps the pages of
// the freed buffers for the next call's, which would otherwise fault fresh pages in (README.md,
// Benchmarks, has what that costs); kept for good, a few large calls would leave the application
// process megabytes larger for the rest of its life. A moment after the last large transfer of a
// burst, those pages go back to the system.

#include <cstddef>

namespace lumex::backend::gtk {

// Transfers from this size on count as large.
inline constexpr std::size_t kLargeTransferBytes = std::size_t{256} * 1024;

// Sets the allocator to keep the pages of freed large buffers until a burst ends; once, at start.
void keep_pages_during_bursts();

// Notes a transfer of `bytes` between the page and the native side; main thread only.
void transferred(std::size_t bytes);

}  // namespace lumex::backend::gtk
