#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "base/result.h"

namespace lumex {

// Assembles the window shell, creates the application context on its own thread and runs the
// shell. Does not return in normal operation: the shell ends the process from its event loop.
void run();

// The context-creation thread: its stack size is set explicitly, never taken from a process-wide
// default, and its name says what it does (at most 15 characters).
inline constexpr std::size_t kContextThreadStackSize = 8'388'608;
inline constexpr std::string_view kContextThreadName = "create-gen-ctx";

// Runs `work` on a new thread with the context thread's name and stack size and waits for it to
// end. Fails with the system's error text when the thread cannot be started.
Result<void> run_on_context_thread(const std::function<void()>& work);

}  // namespace lumex
