// Finding a child process by its program, and hearing its end from the main loop.

#include "platform/child_process.h"

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "gtest/gtest.h"

namespace lumex::platform {
namespace {

pid_t start_sleep() {
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Turns the default main loop until `done` or `turns` times 10 ms passed.
template <typename Done>
void turn_until(Done done, int turns = 500) {
  for (int i = 0; i < turns && !done(); ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(10'000);
  }
}

TEST(ChildProcess, IsFoundByItsProgramAndItsEndIsHeard) {
  const pid_t pid = start_sleep();
  ASSERT_GT(pid, 0);
  std::optional<int> found;
  turn_until([&] { return (found = find_child_process("sleep")).has_value(); });
  EXPECT_EQ(found, pid);
  EXPECT_EQ(find_child_process("no-such-program"), std::nullopt);

  bool ended = false;
  const unsigned watch = watch_process_end(pid, [&] { ended = true; });
  ASSERT_NE(watch, 0u);
  turn_until([] { return false; }, 20);  // a little time: nothing ends yet
  EXPECT_FALSE(ended);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);  // reaped by someone else first: still heard
  turn_until([&] { return ended; });
  EXPECT_TRUE(ended);
  cancel_process_watch(watch);  // already finished: ignored
}

TEST(ChildProcess, ACancelledWatchIsNeverCalled) {
  const pid_t pid = start_sleep();
  bool ended = false;
  const unsigned watch = watch_process_end(pid, [&] { ended = true; });
  cancel_process_watch(watch);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  turn_until([] { return false; }, 20);
  EXPECT_FALSE(ended);
  EXPECT_EQ(watch_process_end(-1, [] {}), 0u);
}

}  // namespace
}  // namespace lumex::platform
