#pragma once
// Fatal stop: one report on standard error naming the thread, the place and the message, then
// exit status 101 at once. Nothing is cleaned up (no destructors, no atexit handlers).

#include <source_location>
#include <string>
#include <string_view>

namespace lumex {

inline constexpr int kFatalExitStatus = 101;

[[noreturn]] void fatal_stop(std::string_view message,
                             std::source_location where = std::source_location::current());

// Writes the report of a fatal stop without ending the process (the context-creation thread
// reports its own failure; the thread that joins it then ends the process).
void write_fatal_report(std::string_view message,
                        std::source_location where = std::source_location::current());

// Name of the calling thread as the reports show it ("main" for the process's first thread).
std::string current_thread_name();

}  // namespace lumex
