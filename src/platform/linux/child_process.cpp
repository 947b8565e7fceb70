#include "platform/child_process.h"

#include <glib-unix.h>
#include <glib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lumex::platform {

namespace {

// The program file of process `pid`, as the kernel names it (empty when it cannot be read).
std::string program_of(int pid) {
  std::error_code error;
  const auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  return error ? std::string() : target.filename().string();
}

struct Watch {
  int fd;
  std::function<void()> ended;
};

gboolean on_ended(gint, GIOCondition, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  // Moved out first: the callback may start a new watch, or cancel this one.
  auto ended = std::move(watch->ended);
  if (ended) ended();
  return G_SOURCE_REMOVE;
}

void free_watch(gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  close(watch->fd);
  delete watch;
}

}  // namespace

std::optional<int> find_child_process(std::string_view program) {
  // Each thread lists the children it started; the engine starts its processes from any thread.
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream children(task.path() / "children");
    for (int pid = 0; children >> pid;) {
      if (program_of(pid) == program) return pid;
    }
  }
  return std::nullopt;
}

unsigned watch_process_end(int pid, std::function<void()> ended) {
  // A process file descriptor becomes readable when its process ends, whoever reaps it.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return 0;
  auto* watch = new Watch{fd, std::move(ended)};
  return g_unix_fd_add_full(G_PRIORITY_DEFAULT, fd, G_IO_IN, on_ended, watch, free_watch);
}

void cancel_process_watch(unsigned watch) {
  if (watch == 0) return;
  if (GSource* source = g_main_context_find_source_by_id(nullptr, watch)) g_source_destroy(source);
}

}  // namespace lumex::platform
