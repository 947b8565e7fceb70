/*
 * Writes the last report of a failing thread to standard error and ends the process with a fixed
 * status.
 */
#include "base/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/thread.h"

namespace lumex {

std::string current_thread_name() {
  std::string name = platform::thread_name();
  // Tested first, so even the first thread is "<unnamed>" when it has no name.
  if (name.empty()) return "<unnamed>";
  // The first thread carries the program's name; reports call it "main".
  if (platform::is_first_thread()) return "main";
  return name;
}

void write_fatal_report(std::string_view message, std::source_location where) {
  std::string report = "thread '" + current_thread_name() + "' stopped at " + where.file_name() +
                       ":" + std::to_string(where.line()) + ":\n" + std::string(message) + "\n";
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
}

void fatal_stop(std::string_view message, std::source_location where) {
  write_fatal_report(message, where);
  // _Exit need not flush stdio buffers, so the report relies on the flush in write_fatal_report.
  std::_Exit(kFatalExitStatus);
}

}  // namespace lumex
