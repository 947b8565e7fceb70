/*
 * Runs submitted tasks on detached threads that share one locked queue. submit queues the task
 * first, then either wakes a waiting worker or starts a new one that will find the task there.
 */
#include "shell/task_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace lumex::shell {

struct TaskPool::State {
  std::size_t limit = 0;
  std::size_t started = 0;
  std::size_t idle = 0;
  std::mutex lock;
  std::condition_variable ready;
  std::deque<std::function<void()>> queue;
};

namespace {

void work(const std::shared_ptr<TaskPool::State>& state) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(state->lock);
      // Counted under the lock, so submit sees this worker as available. The wait checks the queue
      // before sleeping, so a task queued earlier is not missed.
      ++state->idle;
      state->ready.wait(lock, [&] { return !state->queue.empty(); });
      --state->idle;
      task = std::move(state->queue.front());
      state->queue.pop_front();
    }
    task();
  }
}

}  // namespace

TaskPool::TaskPool(std::size_t workers) : state_(std::make_shared<State>()) {
  state_->limit = workers;
}

void TaskPool::submit(std::function<void()> task) {
  bool start_worker = false;
  {
    std::lock_guard lock(state_->lock);
    state_->queue.push_back(std::move(task));
    if (state_->idle == 0 && state_->started < state_->limit) {
      ++state_->started;
      start_worker = true;
    }
  }
  if (!start_worker) {
    state_->ready.notify_one();
    return;
  }
  try {
    // The thread holds its own reference to the state, which keeps the queue alive after the pool
    // is gone.
    std::thread([state = state_] { work(state); }).detach();
  } catch (const std::system_error&) {
    std::unique_lock lock(state_->lock);
    --state_->started;
    if (state_->started > 0) return;  // a running worker will take the task
    // No worker at all: run the queue here rather than leave calls unanswered.
    while (!state_->queue.empty()) {
      auto next = std::move(state_->queue.front());
      state_->queue.pop_front();
      // Unlocked while the task runs, so a task may itself call submit without deadlock.
      lock.unlock();
      next();
      lock.lock();
    }
  }
}

}  // namespace lumex::shell
