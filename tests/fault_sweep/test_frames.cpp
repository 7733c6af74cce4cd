/*
 * Builds the small frames the sessions render and flattens rendered worlds into byte vectors for
 * comparison. The input depends only on pixel position and depth, so separate sessions start from
 * identical pixels.
 */
#include "test_frames.h"

#include <cstring>

using tintora::host::OwnedWorld;
using tintora::host::PixelBytesOf;
using tintora::host::PixelFormatForBits;

namespace {

// Channel values in 0..255 for pixel (x, y).
struct Sample {
  int32_t alpha, red, green, blue;
};

// Pixel (5, 2) gives alpha 175, red 299 % 256 = 43, green 613 % 256 = 101 and blue 287 % 256 = 31.
// Alpha has no wrap and would turn negative from row 7 on, so FrameHeight must not exceed 7.
Sample SampleAt(int32_t x, int32_t y) {
  return Sample{255 - 40 * y, (x * 53 + y * 17) % 256, (x * 97 + 128) % 256,
                (x * 29 + y * 71) % 256};
}

}  // namespace

OwnedWorld MakeInputFrame(int32_t bits) {
  OwnedWorld world;
  if (OwnedWorld::Make(FrameWidth, FrameHeight, PixelFormatForBits(bits), world) != 0) return world;
  for (int32_t y = 0; y < FrameHeight; ++y) {
    for (int32_t x = 0; x < FrameWidth; ++x) {
      const Sample s = SampleAt(x, y);
      if (bits == 8) {
        world.Row<Pixel8>(y)[x] =
            Pixel8{uint8_t(s.alpha), uint8_t(s.red), uint8_t(s.green), uint8_t(s.blue)};
      } else if (bits == 16) {
        // Full scale at this depth is 32768, not 65535: 255 maps to 32768 and 128 to 16448,
        // rounded down.
        auto deep = [](int32_t v) { return uint16_t(v * 32768 / 255); };
        world.Row<Pixel16>(y)[x] = Pixel16{deep(s.alpha), deep(s.red), deep(s.green), deep(s.blue)};
      } else {
        auto real = [](int32_t v) { return float(v) / 255.0f; };
        world.Row<PixelFloat>(y)[x] =
            PixelFloat{real(s.alpha), real(s.red), real(s.green), real(s.blue)};
      }
    }
  }
  return world;
}

OwnedWorld MakeOutputFrame(int32_t bits) {
  OwnedWorld world;
  OwnedWorld::Make(FrameWidth, FrameHeight, PixelFormatForBits(bits), world);
  return world;
}

// Padding is left out because its content is not part of the picture and could make equal frames
// differ. Float pixels are compared by their bits, with no tolerance.
std::vector<uint8_t> PixelBytes(const EffectWorld& world) {
  const size_t rowLength = size_t(world.width) * size_t(PixelBytesOf(world.pixelFormat));
  std::vector<uint8_t> bytes(rowLength * size_t(world.height));
  for (int32_t y = 0; y < world.height; ++y) {
    std::memcpy(bytes.data() + rowLength * size_t(y),
                static_cast<const uint8_t*>(world.data) + ptrdiff_t(y) * world.rowBytes, rowLength);
  }
  return bytes;
}
