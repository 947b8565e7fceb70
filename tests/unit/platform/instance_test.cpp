#include "platform/instance.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// Whatever stands at the lock's path, nothing is ever written through it: a link's target and a
// file's other names keep their contents, and what is set aside can be found again.
TEST(InstanceLock, AnEntryThatIsNotALockFileIsReplacedWithoutWritingThroughIt) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const std::string& lock, const std::string& precious)> make;
  };
  const Case cases[] = {
      {"a symbolic link to a file",
       [](const std::string& lock, const std::string& precious) {
         fs::create_symlink(precious, lock);
       }},
      {"a dangling symbolic link",
       [](const std::string& lock, const std::string& precious) {
         fs::create_symlink(precious + ".missing", lock);
       }},
      {"a second name of a file",
       [](const std::string& lock, const std::string& precious) {
         fs::create_hard_link(precious, lock);
       }},
      {"an empty folder",
       [](const std::string& lock, const std::string&) { fs::create_directory(lock); }},
      {"a folder with something in it",
       [](const std::string& lock, const std::string&) {
         fs::create_directory(lock);
         std::ofstream(lock + "/kept") << "inside";
       }},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Root opens any file whatever its permissions: this case shows only for other users.
  if (geteuid() != 0) {
    all.push_back({"a file it cannot open", [](const std::string& lock, const std::string&) {
                     std::ofstream(lock) << "1";
                     fs::permissions(lock, fs::perms::none);
                   }});
  }
  for (const Case& c : all) {
    const std::string folder = temp_folder();
    const std::string lock = folder + "/instance.lock";
    const std::string precious = folder + "/precious";
    std::ofstream(precious) << "the user's text";
    c.make(lock, precious);

    const InstanceLock refused = lock_instance(lock);
    EXPECT_EQ(refused.state, InstanceLock::State::Unusable) << c.name;
    EXPECT_TRUE(refused.replaceable) << c.name;
    EXPECT_EQ(read_file(precious), "the user's text") << c.name;

    const InstanceLock replaced = replace_instance_lock(lock);
    EXPECT_EQ(replaced.state, InstanceLock::State::Held) << c.name << ": " << replaced.error;
    EXPECT_NE(replaced.error.find(lock + " was not a lock file"), std::string::npos) << c.name;
    EXPECT_EQ(read_file(precious), "the user's text") << c.name;
    EXPECT_FALSE(fs::is_symlink(lock)) << c.name;
    EXPECT_EQ(read_file(lock), std::to_string(getpid()) + "\n") << c.name;
    // Its content set aside, never removed.
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(folder)) {
      kept |= fs::exists(entry.path() / "kept");
    }
    EXPECT_EQ(kept, std::string(c.name) == "a folder with something in it") << c.name;
    // From now on the lock works as ever.
    EXPECT_EQ(lock_instance(lock).state, InstanceLock::State::Taken) << c.name;
    fs::remove_all(folder);
  }
}

TEST(InstanceLock, AFolderThatCannotHoldALockIsNotReplaceable) {
  const std::string folder = temp_folder();
  std::ofstream(folder + "/file") << "x";
  for (const InstanceLock& lock : {lock_instance(folder + "/file/instance.lock"),
                                   replace_instance_lock(folder + "/file/instance.lock")}) {
    EXPECT_EQ(lock.state, InstanceLock::State::Unusable);
    EXPECT_FALSE(lock.replaceable);
  }
  EXPECT_EQ(read_file(folder + "/file"), "x");
  std::filesystem::remove_all(folder);
}

// A lock file that a running program holds is its lock even when someone gave it another name
// since: a later start neither replaces it nor writes into it.
TEST(InstanceLock, AHeldLockWithASecondNameStaysTheHoldersLock) {
  const std::string folder = temp_folder();
  const std::string lock = folder + "/instance.lock";
  ASSERT_EQ(lock_instance(lock).state, InstanceLock::State::Held);
  std::filesystem::create_hard_link(lock, folder + "/other-name");
  const InstanceLock again = replace_instance_lock(lock);
  EXPECT_EQ(again.state, InstanceLock::State::Taken);
  EXPECT_EQ(again.holder, getpid());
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
