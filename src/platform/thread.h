#pragma once
// Thread names, the first-thread test and threads with an explicit stack size.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace lumex::platform {

// Name of the calling thread; empty when it has none.
std::string thread_name();

// True on the process's first thread.
bool is_first_thread();

// Runs `work` on a new thread named `name` with a stack of `stack_size` bytes and joins it. The
// name is set before `work` starts.
Failure run_joined_thread(std::size_t stack_size, std::string_view name,
                          const std::function<void()>& work);

}  // namespace lumex::platform
