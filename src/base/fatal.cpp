#include "base/fatal.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace lumex {

std::string current_thread_name() {
  char name[32] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') {
    return "<unnamed>";
  }
  // The first thread carries the program's name; reports call it "main".
  if (getpid() == gettid()) return "main";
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
  _exit(kFatalExitStatus);
}

}  // namespace lumex
