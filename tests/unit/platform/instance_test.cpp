#include "platform/instance.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "gtest/gtest.h"

namespace lumex::platform {
namespace {

std::string temp_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumex-lock-XXXXXX").string();
  return mkdtemp(pattern.data());
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(InstanceLock, OneHolderAtATimeAndItSaysWhoItIs) {
  const std::string folder = temp_folder();
  const std::string path = folder + "/data/app.x/instance.lock";  // folders made as needed

  const InstanceLock first = lock_instance(path);
  EXPECT_EQ(first.state, InstanceLock::State::Held) << first.error;
  EXPECT_EQ(read_file(path), std::to_string(getpid()) + "\n");

  const InstanceLock second = lock_instance(path);
  EXPECT_EQ(second.state, InstanceLock::State::Taken);
  EXPECT_EQ(second.holder, getpid());

  std::ofstream(folder + "/file") << "x";
  const InstanceLock unusable = lock_instance(folder + "/file/instance.lock");
  EXPECT_EQ(unusable.state, InstanceLock::State::Unusable);
  EXPECT_FALSE(unusable.error.empty());
  std::filesystem::remove_all(folder);
}

// The web engine's helper processes outlive the application by a moment, and a program it opened
// outlives it for good: neither may keep the application's lock.
TEST(InstanceLock, ProgramsStartedByTheHolderDoNotKeepIt) {
  const std::string folder = temp_folder();
  const std::string path = folder + "/instance.lock";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (lock_instance(path).state != InstanceLock::State::Held) _exit(2);
    execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(3);
  }
  // Once the child has become `sleep`, it holds the lock only if the descriptor survived exec.
  const std::string comm = "/proc/" + std::to_string(child) + "/comm";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (read_file(comm) != "sleep\n" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(read_file(comm), "sleep\n") << "the child did not take the lock and start";
  // The kernel names the new program a moment before it closes the descriptors marked
  // close-on-exec: the lock comes free then, or never if the descriptor survived.
  auto state = lock_instance(path).state;
  while (state != InstanceLock::State::Held && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    state = lock_instance(path).state;
  }
  EXPECT_EQ(state, InstanceLock::State::Held);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lumex::platform
