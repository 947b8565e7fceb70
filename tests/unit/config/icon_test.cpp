#include "config/icon.h"

#include <gtest/gtest.h>

namespace lumex::config {
namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
};

Rgba pixel(const Image& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.rgba + (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST(DefaultWindowIcon, IsA32By32RgbaRaster) {
  Image icon = default_window_icon();
  ASSERT_NE(icon.rgba, nullptr);
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  EXPECT_EQ(icon.size, 4096u);
  // Borrowed from constant data: every call hands out the same bytes.
  EXPECT_EQ(default_window_icon().rgba, icon.rgba);
}

TEST(DefaultWindowIcon, MarkOnATransparentBackground) {
  Image icon = default_window_icon();
  for (auto [x, y] : {std::pair{0u, 0u}, {31u, 0u}, {0u, 31u}, {31u, 31u}}) {
    EXPECT_EQ(pixel(icon, x, y).a, 0) << x << "," << y;
  }
  std::size_t opaque = 0;
  for (std::size_t i = 3; i < icon.size; i += 4) opaque += icon.rgba[i] == 255;
  EXPECT_GT(opaque, 400u);

  // Channel order and row order: the tile is blue, the dot at the lower right is yellow.
  Rgba tile = pixel(icon, 4, 16);
  EXPECT_EQ(tile.a, 255);
  EXPECT_GT(tile.b, tile.r);
  EXPECT_GT(tile.b, tile.g);
  Rgba dot = pixel(icon, 22, 23);
  EXPECT_EQ(dot.a, 255);
  EXPECT_GT(dot.r, dot.b + 80);
  EXPECT_GT(dot.g, dot.b + 50);
}

}  // namespace
}  // namespace lumex::config
