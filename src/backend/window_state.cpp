/*
 * Writes the window's state as JSON, reads it back under strict bounds, and fits it to the
 * monitors present at the start. read_window_state() hands the file's text to
 * parse_window_state(), which gives a complete state or nothing, so a half-valid file yields no
 * state. start_state() settles the size the configuration allows, then the position, then the
 * monitor, since each step uses the result of the one before.
 */
#include "backend/window_state.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "base/json.h"
#include "platform/files.h"

namespace lumex::backend {

namespace {

// Far more than the few keys this program writes.
constexpr std::size_t kLargestStateFile = 4096;

// The part of a window's top edge that must lie on a monitor for the user to grab it there.
constexpr int kGrabWidth = 64;
constexpr int kGrabHeight = 32;

// Unsigned values are compared as unsigned first: 18446744073709551615 taken as a signed 64-bit
// number would become -1 and pass as a coordinate. Both bounds must fit an int, and `highest` must
// not be negative, or its cast would let huge values through. A number written as 12.0 is a float
// and is refused.
std::optional<int> whole_number(const Json& object, const char* key, std::int64_t lowest,
                                std::int64_t highest) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  if (found->is_number_unsigned()) {
    const auto value = found->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(highest)) return std::nullopt;
    if (lowest > 0 && value < static_cast<std::uint64_t>(lowest)) return std::nullopt;
    return static_cast<int>(value);
  }
  const auto value = found->get<std::int64_t>();
  if (value < lowest || value > highest) return std::nullopt;
  return static_cast<int>(value);
}

// A flag that may be absent (false); nothing when it is there and not a boolean.
std::optional<bool> flag(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return false;
  if (!found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

// The length two spans share, 0 when they only touch or lie apart: a window at -50 of width 200
// against a monitor at 0 of width 1920 gives 150 - 0 = 150.
int overlap(int start_a, int length_a, int start_b, int length_b) {
  // In 64 bits: the sums of coordinates near the bounds do not overflow.
  const std::int64_t start = std::max<std::int64_t>(start_a, start_b);
  const std::int64_t end =
      std::min<std::int64_t>(std::int64_t{start_a} + length_a, std::int64_t{start_b} + length_b);
  return end > start ? static_cast<int>(end - start) : 0;
}

// Whether the window's top edge, where it is grabbed to move it, lies on `area`.
bool grabbable_on(const LogicalArea& area, const LogicalPoint& at, int width) {
  // A window narrower than 64 needs its whole width on the area. The strip's 32 rows must all lie
  // on it: at y = -10 on an area starting at 0 only 22 do, so the answer is no.
  return overlap(at.x, width, area.x, area.width) >= std::min(kGrabWidth, width) &&
         overlap(at.y, kGrabHeight, area.y, area.height) == kGrabHeight;
}

std::int64_t shared_area(const LogicalArea& area, const LogicalPoint& at, int width, int height) {
  return std::int64_t{overlap(at.x, width, area.x, area.width)} *
         overlap(at.y, height, area.y, area.height);
}

}  // namespace

std::string window_state_text(const RememberedWindow& state) {
  Json object = {{"width", state.width},
                 {"height", state.height},
                 {"maximized", state.maximized},
                 {"fullscreen", state.fullscreen}};
  if (state.position) {
    object["x"] = state.position->x;
    object["y"] = state.position->y;
  }
  return object.dump() + "\n";
}

std::optional<RememberedWindow> parse_window_state(std::string_view text) {
  const Json object = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) return std::nullopt;
  RememberedWindow state;
  const auto width = whole_number(object, "width", kSmallestWindowSide, kLargestWindowCoordinate);
  const auto height = whole_number(object, "height", kSmallestWindowSide, kLargestWindowCoordinate);
  if (!width || !height) return std::nullopt;
  state.width = *width;
  state.height = *height;
  const bool has_x = object.contains("x"), has_y = object.contains("y");
  // window_state_text() writes both coordinates or neither, so one alone marks the text as
  // damaged.
  if (has_x != has_y) return std::nullopt;
  if (has_x) {
    const auto x = whole_number(object, "x", -kLargestWindowCoordinate, kLargestWindowCoordinate);
    const auto y = whole_number(object, "y", -kLargestWindowCoordinate, kLargestWindowCoordinate);
    if (!x || !y) return std::nullopt;
    state.position = LogicalPoint{*x, *y};
  }
  const auto maximized = flag(object, "maximized");
  const auto fullscreen = flag(object, "fullscreen");
  if (!maximized || !fullscreen) return std::nullopt;
  state.maximized = *maximized;
  state.fullscreen = *fullscreen;
  return state;
}

RememberedWindow start_state(const std::optional<RememberedWindow>& remembered,
                             const ConfiguredWindow& configured,
                             std::span<const LogicalArea> work_areas, std::size_t current) {
  if (!remembered) {
    return {configured.width, configured.height, configured.position,
            configured.maximized && configured.maximizable, configured.fullscreen};
  }
  RememberedWindow start = *remembered;
  if (!configured.maximizable) start.maximized = false;
  // Done before the monitor checks, so that they test the size the window will have.
  if (!configured.resizable) {
    start.width = configured.width;
    start.height = configured.height;
  }
  // Must come before the fallback below, where size() - 1 would wrap around on an empty list.
  if (work_areas.empty()) {
    start.position.reset();
    return start;
  }
  const LogicalArea* monitor = nullptr;
  if (start.position) {
    const bool reachable = std::any_of(work_areas.begin(), work_areas.end(), [&](const auto& area) {
      return grabbable_on(area, *start.position, start.width);
    });
    if (reachable) {
      // The monitor the window mostly lies on.
      monitor = &*std::max_element(
          work_areas.begin(), work_areas.end(), [&](const LogicalArea& a, const LogicalArea& b) {
            // On equal shares the monitor listed first wins.
            return shared_area(a, *start.position, start.width, start.height) <
                   shared_area(b, *start.position, start.width, start.height);
          });
    } else {
      start.position.reset();
    }
  }
  // Clamped in case `current` is past the end: 3 with two monitors picks index 1.
  if (monitor == nullptr) monitor = &work_areas[std::min(current, work_areas.size() - 1)];
  // One side too large replaces both: 2560x900 on a 1920x1040 area becomes the configured size,
  // which is not itself checked against the monitor.
  if (start.width > monitor->width || start.height > monitor->height) {
    start.width = configured.width;
    start.height = configured.height;
    // A place chosen for the larger window may leave the smaller one anywhere: the system
    // places it.
    start.position.reset();
  }
  return start;
}

std::optional<RememberedWindow> read_window_state(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // One byte over the limit, so a read that fills the buffer shows the file is too large, while a
  // file of exactly 4096 bytes still passes. A shorter file sets the stream's fail bit, so the
  // count from gcount() decides instead.
  std::string text(kLargestStateFile + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  const auto got = static_cast<std::size_t>(file.gcount());
  if (got > kLargestStateFile) return std::nullopt;
  text.resize(got);
  return parse_window_state(text);
}

std::optional<std::string> write_window_state(const std::string& path,
                                              const RememberedWindow& state) {
  return platform::replace_file(path, window_state_text(state));
}

}  // namespace lumex::backend
