/*
 * Makes pixel data for the render tests and compares the results. PatternWorld gives an input and
 * FilledLike a world of the same shape with one known byte everywhere; both record a test failure,
 * but carry on, when Make does not return 0. SameWorld is SamePixels over the whole of the first
 * world, so both worlds must share size and format.
 */
#include "render_fixture.h"

#include <random>

using tintora::host::OwnedWorld;

OwnedWorld PatternWorld(int32_t width, int32_t height, int32_t bits, uint32_t seed) {
  OwnedWorld world;
  EXPECT_EQ(OwnedWorld::Make(width, height, tintora::host::PixelFormatForBits(bits), world), 0);
  std::mt19937 random(seed);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Every fourth pixel is grey, and some channels sit at the ends.
      const uint32_t r = random(), g = random(), b = random();
      const bool grey = (x + y) % 4 == 0;
      // Two of the full + 3 remainders go to the ends: with full = 255, 256 becomes 0 and 257
      // becomes 255. A grey pixel picks from r for all three calls, which makes them equal.
      const auto pick = [&](uint32_t v, uint32_t full) {
        const uint32_t choice = (grey ? r : v) % (full + 3);
        return choice > full ? (choice == full + 1 ? 0 : full) : choice;
      };
      if (bits == 8) {
        world.Row<Pixel8>(y)[x] = Pixel8{uint8_t(r % 256), uint8_t(pick(r, 255)),
                                         uint8_t(pick(g, 255)), uint8_t(pick(b, 255))};
      } else if (bits == 16) {
        world.Row<Pixel16>(y)[x] = Pixel16{uint16_t(r % 32769), uint16_t(pick(r, 32768)),
                                           uint16_t(pick(g, 32768)), uint16_t(pick(b, 32768))};
      } else {
        world.Row<PixelFloat>(y)[x] =
            PixelFloat{float(r % 1000) / 999.0f, float(pick(r, 4096)) / 4096.0f,
                       float(pick(g, 4096)) / 4096.0f, float(pick(b, 4096)) / 4096.0f};
      }
    }
  }
  return world;
}

OwnedWorld FilledLike(const OwnedWorld& like, uint8_t fill) {
  OwnedWorld world;
  const EffectWorld& record = *like.record();
  EXPECT_EQ(OwnedWorld::Make(record.width, record.height, record.pixelFormat, world), 0);
  for (int32_t y = 0; y < record.height; ++y) {
    std::memset(world.RowBytes(y), fill, size_t(world.record()->rowBytes));
  }
  return world;
}

// The right and bottom edges are exclusive, so an empty area compares equal.
bool SamePixels(OwnedWorld& a, OwnedWorld& b, EffectRect area) {
  const int32_t bytes = tintora::host::PixelBytesOf(a.record()->pixelFormat);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    if (std::memcmp(a.RowBytes(y) + area.left * bytes, b.RowBytes(y) + area.left * bytes,
                    size_t(area.right - area.left) * size_t(bytes)) != 0) {
      return false;
    }
  }
  return true;
}

bool SameWorld(OwnedWorld& a, OwnedWorld& b) {
  return SamePixels(a, b, EffectRect{0, 0, a.record()->width, a.record()->height});
}
