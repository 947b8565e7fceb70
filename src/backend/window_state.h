#pragma once
// The main window's size, place and state, remembered from one start to the next: reading and
// writing the state file, and choosing what the window starts with from it, the configuration and
// the monitors there are now. The back-end only reads the window's geometry and applies the
// result. All sizes and positions are in logical pixels.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumex::backend {

struct LogicalPoint {
  int x = 0, y = 0;
  friend bool operator==(const LogicalPoint&, const LogicalPoint&) = default;
};

// A rectangle on the screen, such as a monitor's work area (the part panels leave free).
struct LogicalArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// A window as it was, or as it starts. The size and place are those of the window when neither
// maximised nor in full screen (the ones it returns to), the size including its menu bar. No
// position: the system places the window (it cannot be known or set on every display system).
struct RememberedWindow {
  int width = 0, height = 0;
  std::optional<LogicalPoint> position;
  bool maximized = false;
  bool fullscreen = false;
  friend bool operator==(const RememberedWindow&, const RememberedWindow&) = default;
};

// The sides a remembered window may have; anything outside is a damaged file.
inline constexpr int kSmallestWindowSide = 100;
inline constexpr int kLargestWindowCoordinate = 1 << 15;

// The state file's text: one JSON object.
std::string window_state_text(const RememberedWindow& state);

// The state in a state file's text, or nothing when the text is not one this program wrote:
// not JSON, not an object, a size or position that is missing, not a whole number or out of
// bounds, a flag that is not a boolean. Keys it does not know are ignored.
std::optional<RememberedWindow> parse_window_state(std::string_view text);

// What the configuration says of the window's start, and what it fixes for the window's life.
struct ConfiguredWindow {
  int width = 0, height = 0;  // the configured content size plus what the window adds above it
  std::optional<LogicalPoint> position;
  bool maximized = false;
  bool fullscreen = false;
  bool resizable = true;    // false: the configured size always
  bool maximizable = true;  // false: never starts maximised
};

// What the window starts with. With nothing remembered, the configured window. Otherwise the
// remembered one, with these exceptions:
// - a position from which the window's top edge could not be grabbed on any monitor now (the
//   layout changed) is dropped, and the system places the window;
// - a size larger than the work area of the monitor the window starts on (the one it mostly lies
//   on, else `current`) gives the configured size;
// - a window that is not resizable keeps its configured size, one that is not maximizable does
//   not start maximised.
// With no monitor known the position is dropped and the size kept.
RememberedWindow start_state(const std::optional<RememberedWindow>& remembered,
                             const ConfiguredWindow& configured,
                             std::span<const LogicalArea> work_areas, std::size_t current);

// The state saved at `path`, or nothing when there is no such file or it is damaged (a file
// larger than any this program writes counts as damaged).
std::optional<RememberedWindow> read_window_state(const std::string& path);

// Replaces the state file at `path` (the old one or the new one survives a crash, never a part of
// either). Nothing on success, else why it failed.
std::optional<std::string> write_window_state(const std::string& path,
                                              const RememberedWindow& state);

}  // namespace lumex::backend
