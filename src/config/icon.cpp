#include "config/icon.h"

#include <cstddef>
#include <cstdint>

namespace lumex::config {

// Written at build time by the icon decoder (src/config/tools/decode_icon.cpp).
extern const std::uint8_t kDefaultWindowIconRgba[];
extern const std::size_t kDefaultWindowIconSize;
extern const std::uint32_t kDefaultWindowIconWidth;
extern const std::uint32_t kDefaultWindowIconHeight;

Image default_window_icon() {
  return Image{kDefaultWindowIconRgba, kDefaultWindowIconSize, kDefaultWindowIconWidth,
               kDefaultWindowIconHeight};
}

}  // namespace lumex::config
