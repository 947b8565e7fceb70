// The main window's remembered size, place and state: the state file's text, what the window
// starts with on the monitors there are now, and the file itself.

#include "backend/window_state.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

// Shortens the tables below. Leaving the position out means that the system places the window.
RememberedWindow at(int width, int height, std::optional<LogicalPoint> position = std::nullopt,
                    bool maximized = false, bool fullscreen = false) {
  return {width, height, position, maximized, fullscreen};
}

// The three states cover a negative coordinate, a missing position, and both flags set, so a field
// lost in writing or reading shows up as a difference.
TEST(WindowStateFile, TextRoundTrips) {
  const RememberedWindow states[] = {
      {1400, 900, LogicalPoint{120, -40}, false, false},
      {1050, 705, std::nullopt, true, false},
      {800, 600, LogicalPoint{0, 0}, true, true},
  };
  for (const auto& state : states) {
    EXPECT_EQ(parse_window_state(window_state_text(state)), state) << window_state_text(state);
  }
}

// One bad value refuses the whole text; no half-filled state comes back. Sizes run from 100 to
// 32768, so 99 and 32769 fail, and a position needs both x and y. The width 18446744073709551615
// is the largest unsigned 64-bit number, which must not wrap round to a small or negative size.
TEST(WindowStateFile, DamagedTextsAreRefused) {
  const char* texts[] = {
      "",
      "not json",
      "{\"width\": 1400, \"height\": 900",  // cut short
      "[1400, 900]",
      "{}",
      R"({"height": 900})",
      R"({"width": -1400, "height": 900})",
      R"({"width": 0, "height": 900})",
      R"({"width": 99, "height": 900})",
      R"({"width": 1400, "height": 32769})",
      R"({"width": 18446744073709551615, "height": 900})",
      R"({"width": 1400.5, "height": 900})",
      R"({"width": "1400", "height": 900})",
      R"({"width": 1400, "height": 900, "x": 10})",
      R"({"width": 1400, "height": 900, "x": 10, "y": null})",
      R"({"width": 1400, "height": 900, "x": -40000, "y": 0})",
      R"({"width": 1400, "height": 900, "maximized": "yes"})",
      R"({"width": 1400, "height": 900, "fullscreen": 1})",
  };
  for (const char* text : texts) EXPECT_EQ(parse_window_state(text), std::nullopt) << text;
}

TEST(WindowStateFile, WhatAnOlderOrNewerProgramWroteIsRead) {
  // Flags may be absent, keys it does not know are ignored, the bounds themselves are sizes.
  EXPECT_EQ(parse_window_state(R"({"width": 100, "height": 32768, "monitor": "HDMI-1"})"),
            at(100, 32768));
  // Both position limits are themselves allowed, and the absent fullscreen flag reads as false.
  EXPECT_EQ(parse_window_state(R"({"width": 1400, "height": 900, "x": -32768, "y": 32768,
                                   "maximized": true})"),
            (RememberedWindow{1400, 900, LogicalPoint{-32768, 32768}, true, false}));
}

// One monitor as the e2e display has it, and a laptop beside a larger monitor on its right.
const std::vector<LogicalArea> kSingle = {{0, 0, 1600, 1000}};
// The monitors touch at x = 1366, so a window at x = 1500 starts on the right one. The left one is
// 740 high, too low for a window of 900.
const std::vector<LogicalArea> kPair = {{0, 0, 1366, 740}, {1366, 0, 2560, 1400}};

// The size 1050 by 705 fits every monitor above, so falling back to it gives a window that fits.
// Fields not set here keep their defaults.
ConfiguredWindow configured() {
  ConfiguredWindow window;
  window.width = 1050;
  window.height = 705;
  return window;
}

TEST(WindowStart, NothingRememberedStartsAsConfigured) {
  ConfiguredWindow config = configured();
  config.position = LogicalPoint{10, 20};
  config.maximized = true;
  EXPECT_EQ(start_state(std::nullopt, config, kSingle, 0),
            (RememberedWindow{1050, 705, LogicalPoint{10, 20}, true, false}));
  // A window that may not be maximised ignores even the configuration's own wish to start
  // maximised.
  config.maximizable = false;
  EXPECT_FALSE(start_state(std::nullopt, config, kSingle, 0).maximized);
}

// A position is kept if enough of the window's top edge can be reached. At x = -900 a width of
// 1000 leaves 100 on screen, which is enough; at x = 1560 on a monitor 1600 wide just 40 remain,
// and the position is dropped.
TEST(WindowStart, RememberedWindowsOnTheMonitorsThereAreNow) {
  const struct {
    const char* name;
    RememberedWindow remembered;
    const std::vector<LogicalArea>* monitors;
    // Index of the monitor used when there is no usable position. With a position, the monitor
    // under it decides: 1300 by 900 at (20, 20) is too high for the left monitor although the
    // current one, index 1, would hold it. Index 7 falls back to the right monitor, where 2000 by
    // 1200 fits.
    std::size_t current;
    RememberedWindow expected;
  } rows[] = {
      {"fits where it was", at(1400, 900, LogicalPoint{100, 50}), &kSingle, 0,
       at(1400, 900, LogicalPoint{100, 50})},
      {"maximised and in full screen come back", at(1400, 900, LogicalPoint{100, 50}, true, true),
       &kSingle, 0, at(1400, 900, LogicalPoint{100, 50}, true, true)},
      {"no position: the system places it", at(1400, 900), &kSingle, 0, at(1400, 900)},
      {"on the second monitor, sized for it", at(2000, 1200, LogicalPoint{1500, 100}), &kPair, 0,
       at(2000, 1200, LogicalPoint{1500, 100})},
      {"partly off the left edge, its top edge still grabbable",
       at(1000, 700, LogicalPoint{-900, 10}), &kSingle, 0, at(1000, 700, LogicalPoint{-900, 10})},
      {"that monitor is gone: placed by the system on the current one",
       at(1000, 700, LogicalPoint{2000, 100}), &kSingle, 0, at(1000, 700)},
      {"off every monitor far away", at(1000, 700, LogicalPoint{-30000, 30000}), &kPair, 0,
       at(1000, 700)},
      {"its top edge above the screen", at(1000, 700, LogicalPoint{100, -10}), &kSingle, 0,
       at(1000, 700)},
      {"only a sliver on screen", at(1000, 700, LogicalPoint{1560, 100}), &kSingle, 0,
       at(1000, 700)},
      {"too large for the monitor it starts on: the configured size, placed by the system",
       at(1300, 900, LogicalPoint{20, 20}), &kPair, 1, at(1050, 705)},
      {"too large for the current monitor, with no position", at(2000, 1200), &kPair, 0,
       at(1050, 705)},
      {"fits the current monitor", at(2000, 1200), &kPair, 1, at(2000, 1200)},
      {"too large, yet maximised: the state stays", at(3000, 2000, std::nullopt, true), &kSingle, 0,
       at(1050, 705, std::nullopt, true)},
      {"a current monitor that is not there counts as the last one", at(2000, 1200), &kPair, 7,
       at(2000, 1200)},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(start_state(row.remembered, configured(), *row.monitors, row.current), row.expected)
        << row.name;
  }
}

// A fixed size beats the remembered 1400 by 900, and the maximised flag is cleared, but the
// remembered position still applies.
TEST(WindowStart, WhatTheConfigurationFixesHolds) {
  const RememberedWindow remembered{1400, 900, LogicalPoint{100, 50}, true, false};
  ConfiguredWindow fixed = configured();
  fixed.resizable = false;
  fixed.maximizable = false;
  EXPECT_EQ(start_state(remembered, fixed, kSingle, 0),
            (RememberedWindow{1050, 705, LogicalPoint{100, 50}, false, false}));
}

// With no monitor to measure against, the remembered size is kept unchecked.
TEST(WindowStart, WithNoMonitorKnownThePositionIsDropped) {
  EXPECT_EQ(start_state(at(1400, 900, LogicalPoint{100, 50}), configured(), {}, 0), at(1400, 900));
}

// Gives each test a fresh folder of its own and removes it afterwards with all it holds.
class WindowStateOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array, and
    // dir_ is set after the call.
    char pattern[] = "/tmp/lumex-window-state-XXXXXX";
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty dir_.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Puts text on disk as it is, without write_window_state, so that tests can plant files it would
  // not produce.
  void write_raw(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::filesystem::path dir_;
};

TEST_F(WindowStateOnDisk, SavedStateIsReadBackAndReplaced) {
  // The folders are made on the first save.
  const std::string path = (dir_ / "state" / "app.lumex" / "window-state.json").string();
  EXPECT_EQ(read_window_state(path), std::nullopt);
  const RememberedWindow first{1400, 900, LogicalPoint{10, 20}, false, false};
  // The two functions use nullopt in opposite ways: from writing it means success, from reading it
  // means there is no usable state.
  EXPECT_EQ(write_window_state(path, first), std::nullopt);
  EXPECT_EQ(read_window_state(path), first);
  const RememberedWindow second{1200, 800, std::nullopt, true, false};
  EXPECT_EQ(write_window_state(path, second), std::nullopt);
  // The second state has no position, so a leftover from the first would show here.
  EXPECT_EQ(read_window_state(path), second);
  // Only the state file is left: no temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "state" / "app.lumex"),
                          std::filesystem::directory_iterator()),
            1);
  // The mask keeps the nine permission bits, which must be exactly read and write for the owner.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(WindowStateOnDisk, DamagedOrOversizedFilesAreNotRead) {
  const std::string path = (dir_ / "window-state.json").string();
  write_raw(path, "{\"width\": 1400, \"hei");
  EXPECT_EQ(read_window_state(path), std::nullopt);
  // Valid JSON, padded past any size this program writes.
  write_raw(path, R"({"width": 1400, "height": 900})" + std::string(8192, ' '));
  // Both required keys are there and in range, so the length is the reason for the refusal.
  EXPECT_EQ(read_window_state(path), std::nullopt);
  // A folder where the file should be.
  std::filesystem::remove(path);
  // The file had to go first, because create_directory does not replace a file.
  std::filesystem::create_directory(path);
  EXPECT_EQ(read_window_state(path), std::nullopt);
  // Writing must report an error here instead of replacing the folder.
  EXPECT_NE(write_window_state(path, at(1400, 900)), std::nullopt);
}

}  // namespace
}  // namespace lumex::backend
