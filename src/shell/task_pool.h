#pragma once
// A small pool of worker threads for commands that continue as tasks. Workers start as tasks
// arrive, up to the limit, and are never joined: they end with the process.

#include <cstddef>
#include <functional>
#include <memory>

namespace lumex::shell {

class TaskPool {
 public:
  explicit TaskPool(std::size_t workers);
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Queues the task; tasks start in submission order. Callable from any thread.
  void submit(std::function<void()> task);

  struct State;

 private:
  // Shared with the workers, so a pool may go away while they wait.
  std::shared_ptr<State> state_;
};

}  // namespace lumex::shell
