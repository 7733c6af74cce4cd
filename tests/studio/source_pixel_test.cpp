/*
 * Checks the hue worked out from red, green and blue, and the reading of one pixel from a world at
 * 8, 16 and 32 bits a channel. The colour values stay in the units of the depth, while the hue
 * comes out the same but for the rounding of a half at 8 bits.
 */
#include "studio/source_pixel.h"

#include <gtest/gtest.h>

#include "runtime/core/world.h"

namespace tintora::studio {
namespace {

TEST(SourcePixelTest, HueOfPrimariesSecondariesAndGreys) {
  // Greys have no hue and count as 0. With more blue than green the angle wraps below red: {255,
  // 0, 64} gives 360 - 60 * 64 / 255, about 344.94.
  const struct {
    double red, green, blue, hue;
  } cases[] = {
      {255, 0, 0, 0},
      {255, 255, 0, 60},
      {0, 255, 0, 120},
      {0, 255, 255, 180},
      {0, 0, 255, 240},
      {255, 0, 255, 300},
      {255, 0, 64, 344.94117647058823},
      {128, 128, 128, 0},
      {0, 0, 0, 0},
      {2.0, -1.0, -1.0, 0},  // float beyond 0..1
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(HueDegrees(c.red, c.green, c.blue), c.hue)
        << c.red << " " << c.green << " " << c.blue;
  }
}

TEST(SourcePixelTest, EachDepthIsReadInItsOwnUnitsWithTheSameHue) {
  for (const int32_t bits : {8, 16, 32}) {
    host::OwnedWorld world;
    ASSERT_EQ(host::OwnedWorld::Make(3, 2, host::PixelFormatForBits(bits), world), 0);
    const double full = bits == 8 ? 255 : bits == 16 ? 32768 : 1;
    const auto set = [&](auto* row) {
      row[2].alpha = decltype(row->alpha)(full);
      row[2].green = decltype(row->green)(full);
      row[2].blue = decltype(row->blue)(full / 2);
    };
    if (bits == 8) set(world.Row<Pixel8>(1));
    if (bits == 16) set(world.Row<Pixel16>(1));
    if (bits == 32) set(world.Row<PixelFloat>(1));
    SourcePixel pixel;
    // Column 2 of row 1 in a world of 3 by 2: swapped coordinates would fall outside it.
    ASSERT_TRUE(ReadSourcePixel(*world.record(), 2, 1, &pixel));
    EXPECT_EQ(pixel.depth, bits);
    EXPECT_EQ(pixel.red, 0);
    EXPECT_EQ(pixel.green, full);
    // 8 bits cannot hold a half exactly: 127 of 255.
    const double half = bits == 8 ? 127 : full / 2;
    EXPECT_EQ(pixel.blue, half);
    EXPECT_EQ(pixel.alpha, full);
    // Green leads and blue follows at half, so the hue is 150, or about 149.88 at 8 bits, where
    // the half is 127 of 255.
    EXPECT_DOUBLE_EQ(pixel.hue, 120 + 60 * half / full) << bits;
  }
}

}  // namespace
}  // namespace tintora::studio
