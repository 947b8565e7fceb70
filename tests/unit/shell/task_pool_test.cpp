/*
 * Checks that a two-worker pool runs submitted tasks on its own threads and keeps going while one
 * task blocks, with results shared through locals guarded by one mutex.
 */
#include "shell/task_pool.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "gtest/gtest.h"

namespace lumex::shell {
namespace {

TEST(TaskPool, RunsEveryTaskOffTheCallingThreadWithinItsWorkerLimit) {
  TaskPool pool(2);
  std::mutex lock;
  std::condition_variable done;
  std::set<std::thread::id> threads;
  int finished = 0;
  constexpr int kTasks = 50;
  for (int i = 0; i < kTasks; ++i) {
    pool.submit([&] {
      // Keeps workers busy long enough to overlap: 50 tasks of 200 µs need at least 5 ms on two
      // threads.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::lock_guard guard(lock);
      threads.insert(std::this_thread::get_id());
      ++finished;
      done.notify_all();
    });
  }
  std::unique_lock wait(lock);
  ASSERT_TRUE(done.wait_for(wait, std::chrono::seconds(10), [&] { return finished == kTasks; }));
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  // Only an upper bound: one worker running all 50 tasks also passes.
  EXPECT_LE(threads.size(), 2u);
}

TEST(TaskPool, ABlockedTaskDoesNotHoldBackTheNextOne) {
  TaskPool pool(2);
  std::mutex lock;
  std::condition_variable changed;
  bool release = false, second_ran = false, first_done = false;
  pool.submit([&] {
    std::unique_lock wait(lock);
    // Waiting gives up the mutex but not the worker, so the second task can lock it only from
    // another thread.
    changed.wait(wait, [&] { return release; });
    first_done = true;
    changed.notify_all();
  });
  pool.submit([&] {
    std::lock_guard guard(lock);
    second_ran = true;
    changed.notify_all();
  });
  std::unique_lock wait(lock);
  // EXPECT rather than ASSERT, so a timeout still reaches the release below and unblocks the first
  // task.
  EXPECT_TRUE(changed.wait_for(wait, std::chrono::seconds(10), [&] { return second_ran; }));
  release = true;
  changed.notify_all();
  EXPECT_TRUE(changed.wait_for(wait, std::chrono::seconds(10), [&] { return first_done; }));
}

}  // namespace
}  // namespace lumex::shell
