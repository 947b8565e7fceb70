#pragma once
// The default window icon: a raw RGBA raster decoded from icons/32x32.png when the program is
// built, borrowed from constant data (never copied or freed).

#include <cstddef>
#include <cstdint>

namespace lumex::config {

// Raw pixels, 4 bytes each (red, green, blue, alpha, not premultiplied), rows top to bottom,
// no header and no row padding: size == width * height * 4.
struct Image {
  const std::uint8_t* rgba = nullptr;
  std::size_t size = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

Image default_window_icon();

}  // namespace lumex::config
