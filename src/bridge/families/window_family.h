#pragma once
// The `window` family: read-only queries of a window by label, and toggling maximise.

#include <memory>

#include "backend/backend.h"
#include "bridge/command_family.h"

namespace lumex::bridge {

std::unique_ptr<CommandFamily> make_window_family();

// JSON forms of positions, sizes and monitors as the page receives them.
Json to_json(const backend::PhysicalPosition& position);
Json to_json(const backend::PhysicalSize& size);
Json to_json(const backend::Monitor& monitor);

// The farthest a pixel coordinate from a page may lie from the origin: beyond any screen, and far
// enough inside the int range that a toolkit may still add offsets to it.
inline constexpr int kMaxPixel = 1 << 24;
// A coordinate the page sent, in whole pixels: truncated, and clamped to kMaxPixel either way
// (NaN reads as 0), so that no value converts out of the int range.
int to_pixel(double coordinate);

}  // namespace lumex::bridge
