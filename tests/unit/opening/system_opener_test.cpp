#include "opening/system_opener.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/launch.h"

namespace lumex::opening {
namespace {

namespace fs = std::filesystem;

TEST(OpenCommand, MapsApplicationsToTheFirstOfTheirProgramsInstalled) {
  // What this fake system has installed.
  static std::vector<std::string_view> installed;
  const auto is_installed = [](std::string_view program) {
    return std::find(installed.begin(), installed.end(), program) != installed.end();
  };
  const struct {
    std::vector<std::string_view> installed;
    const char* app;  // nullptr: no application
    std::vector<std::string> argv;
  } cases[] = {
      {{}, nullptr, {"opener", "https://x"}},
      // Other systems' default handler is the opener program here, installed or not.
      {{}, "open", {"opener", "https://x"}},
      {{}, "start", {"opener", "https://x"}},
      {{"xdg-open"}, "xdg-open", {"xdg-open", "https://x"}},
      {{"gio"}, "gio", {"gio", "open", "https://x"}},
      {{"gnome-open"}, "gnome-open", {"gnome-open", "https://x"}},
      {{"kde-open"}, "kde-open", {"kde-open", "https://x"}},
      {{"wslview"}, "wslview", {"wslview", "https://x"}},
      {{"firefox", "firefox-esr"}, "Firefox", {"firefox", "https://x"}},
      {{"firefox-esr"}, "Firefox", {"firefox-esr", "https://x"}},
      {{"google-chrome-stable"}, "Google Chrome", {"google-chrome-stable", "https://x"}},
      {{"chromium-browser"}, "Chromium", {"chromium-browser", "https://x"}},
      // Not installed, or no program on this system at all: nothing to start.
      {{}, "xdg-open", {}},
      {{"chromium"}, "Firefox", {}},
      {{"safari", "Safari"}, "Safari", {}},
      {{"firefox"}, "firefox", {}},  // application names are exact
      {{"/bin/sh"}, "/bin/sh", {}},  // never a program named by the caller
  };
  for (const auto& c : cases) {
    installed = c.installed;
    const auto app = c.app ? std::optional<std::string_view>(c.app) : std::nullopt;
    EXPECT_EQ(platform::open_command("opener", "https://x", app, is_installed), c.argv)
        << (c.app ? c.app : "none") << " with " << c.installed.size() << " installed";
  }
}

// Starts the stand-ins in a folder of their own and reads what they record.
class Spawn : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/lumex-spawn-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    dir_ = dir_template;
    log_ = dir_ + "/opened.log";
    setenv("LUMEX_E2E_OPENER_LOG", log_.c_str(), 1);
    recorder_ = LUMEX_RECORD_OPENER;
    // Records what makes a detached start: its session, its standard input, its open files.
    probe_ = dir_ + "/probe";
    std::ofstream(probe_)
        << "#!/usr/bin/env python3\n"
           "import json, os\n"
           "fds = sorted(int(f) for f in os.listdir('/proc/self/fd'))\n"
           "info = {'sid': os.getsid(0), 'stdin': os.readlink('/proc/self/fd/0'),"
           " 'ppid': os.getppid(), 'fds': fds}\n"
           "open(os.environ['LUMEX_E2E_OPENER_LOG'], 'a').write(json.dumps(info))\n";
    chmod(probe_.c_str(), 0755);
  }
  void TearDown() override {
    unsetenv("LUMEX_E2E_OPENER_LOG");
    fs::remove_all(dir_);
  }

  // The recorded text once the stand-in has written it (it runs detached, so wait a little).
  std::string recorded() const {
    for (int i = 0; i < 100; ++i) {
      std::ifstream in(log_);
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().ends_with("\n") || text.str().ends_with("}")) return text.str();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }

  std::string dir_, log_, probe_;
  fs::path recorder_;
};

TEST_F(Spawn, TheOpenerGetsTheTargetAsOneArgument) {
  auto opener = make_system_opener(recorder_.string());
  ASSERT_TRUE(opener->open("https://example.com/a b?c=$(id)&d='e'", std::nullopt).ok());
  EXPECT_EQ(recorded(), "[\"https://example.com/a b?c=$(id)&d='e'\"]\n");
}

TEST_F(Spawn, ToolRunsDetachedInASessionOfItsOwn) {
  ASSERT_TRUE(spawn_detached({probe_}).ok());
  const std::string info = recorded();
  EXPECT_NE(info.find("\"stdin\": \"/dev/null\""), std::string::npos) << info;
  EXPECT_EQ(info.find("\"sid\": " + std::to_string(getsid(0)) + ","), std::string::npos) << info;
  EXPECT_EQ(info.find("\"ppid\": " + std::to_string(getpid()) + ","), std::string::npos) << info;
  // Only the standard streams (and the probe's own listing handle) are open.
  EXPECT_NE(info.find("\"fds\": [0, 1, 2, 3]"), std::string::npos) << info;
}

TEST_F(Spawn, ReportsOnlyAFailureToStart) {
  const struct {
    std::vector<std::string> argv;
    std::string error;
  } cases[] = {
      {{dir_ + "/missing-tool", "https://x"}, "No such file or directory"},
      {{"lumex-no-such-program-anywhere", "https://x"}, "No such file or directory"},
      {{recorder_.string(), "--help"}, "Invalid argument"},
      {{recorder_.string(), std::string("https://x\0y", 11)}, "Invalid argument"},
  };
  for (const auto& c : cases) {
    auto started = spawn_detached(c.argv);
    ASSERT_FALSE(started.ok()) << c.argv[0];
    EXPECT_EQ(started.error().message, c.error) << c.argv[0];
  }
  std::ofstream(dir_ + "/not-executable") << "#!/bin/sh\n";
  auto denied = spawn_detached({dir_ + "/not-executable"});
  ASSERT_FALSE(denied.ok());
  EXPECT_EQ(denied.error().message, "Permission denied");
}

TEST_F(Spawn, AnApplicationWithoutAProgramInPathFailsAndStartsNothing) {
  auto opener = make_system_opener(recorder_.string());
  const char* saved = getenv("PATH");
  const std::string path = saved != nullptr ? saved : "";
  setenv("PATH", dir_.c_str(), 1);
  auto safari = opener->open("https://a", "Safari");
  auto firefox = opener->open("https://b", "Firefox");
  // Installed under its second name (as Debian's Firefox ESR is), it is found.
  std::ofstream(dir_ + "/firefox-esr") << "#!/bin/sh\nPATH='" << path << "' exec '"
                                       << recorder_.string() << "' firefox-esr \"$@\"\n";
  chmod((dir_ + "/firefox-esr").c_str(), 0755);
  auto esr = opener->open("https://c", "Firefox");
  setenv("PATH", path.c_str(), 1);

  ASSERT_FALSE(safari.ok());
  EXPECT_EQ(safari.error().message, "Safari is not installed");
  ASSERT_FALSE(firefox.ok());
  EXPECT_EQ(firefox.error().message, "Firefox is not installed");
  ASSERT_TRUE(esr.ok()) << esr.error().message;
  EXPECT_EQ(recorded(), "[\"firefox-esr\", \"https://c\"]\n");
}

}  // namespace
}  // namespace lumex::opening
