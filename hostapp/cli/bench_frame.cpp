/*
 * Paints a synthetic picture into a new world. MakeBenchFrame chooses the pixel type and a
 * converter for the depth, and Fill walks the rows from the top, asking ColourAt for each colour
 * in doubles. A single generator with a fixed seed feeds the whole frame in that order, so one
 * draw more or less in ColourAt changes the pixels after it.
 */
#include "bench_frame.h"

#include <cmath>

namespace tintora::cli {

namespace {

struct Rgb {
  double red, green, blue;
};

// Hue in turns, saturation and lightness 0..1.
Rgb FromHsl(double hue, double saturation, double lightness) {
  // For hue 0.25, saturation 1 and lightness 0.5, chroma is 1, sixth is 1.5, x is 0.5 and base is
  // 0, so case 1 returns (0.5, 1, 0).
  const double chroma = (1.0 - std::fabs(2.0 * lightness - 1.0)) * saturation;
  const double sixth = hue * 6.0;
  const double x = chroma * (1.0 - std::fabs(std::fmod(sixth, 2.0) - 1.0));
  const double base = lightness - chroma / 2.0;
  switch (static_cast<int>(sixth) % 6) {
    case 0:
      return {base + chroma, base + x, base};
    case 1:
      return {base + x, base + chroma, base};
    case 2:
      return {base, base + chroma, base + x};
    case 3:
      return {base, base + x, base + chroma};
    case 4:
      return {base + x, base, base + chroma};
    default:
      return {base + chroma, base, base + x};
  }
}

class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  // 0 <= value < 1.
  double Next() {
    // The unsigned arithmetic wraps at 32 bits, which the generator relies on.
    state_ = state_ * 1664525u + 1013904223u;
    // Drops the low eight bits, the least random ones of such a generator, and divides the other
    // 24 by 2^24, so the result stays below 1.
    return (state_ >> 8) / double(1 << 24);
  }

 private:
  uint32_t state_;
};

// One in ten pixels grey, one in ten a pure hue, the rest mixed colours: a
// smooth hue sweep across the frame with noise on every channel, so that
// neighbours differ as in a real picture.
Rgb ColourAt(int32_t x, int32_t y, int32_t width, int32_t height, Random& random) {
  const double kind = random.Next();
  const double lightness = 0.1 + 0.8 * random.Next();
  if (kind < 0.1) return FromHsl(0.0, 0.0, lightness);
  if (kind < 0.2) return FromHsl(random.Next(), 1.0, 0.5);
  // The sweep gains a quarter turn from top to bottom and can pass 1, so fmod brings the hue back
  // into one turn.
  const double sweep = double(x) / width + 0.25 * double(y) / height;
  const double hue = std::fmod(sweep + 0.15 * random.Next(), 1.0);
  return FromHsl(hue, 0.1 + 0.85 * random.Next(), lightness);
}

template <class Pixel, class Convert>
void Fill(host::OwnedWorld* world, int32_t width, int32_t height, Convert convert) {
  Random random(20240607);
  for (int32_t y = 0; y < height; ++y) {
    Pixel* row = world->Row<Pixel>(y);
    for (int32_t x = 0; x < width; ++x) row[x] = convert(ColourAt(x, y, width, height, random));
  }
}

}  // namespace

int32_t MakeBenchFrame(int32_t width, int32_t height, int32_t bits, host::OwnedWorld* world) {
  const int32_t error =
      host::OwnedWorld::Make(width, height, host::PixelFormatForBits(bits), *world);
  if (error != 0) return error;
  if (bits == 8) {
    Fill<Pixel8>(world, width, height, [](const Rgb& c) {
      auto v = [](double x) { return static_cast<uint8_t>(std::lround(x * 255)); };
      return Pixel8{255, v(c.red), v(c.green), v(c.blue)};
    });
  } else if (bits == 16) {
    Fill<Pixel16>(world, width, height, [](const Rgb& c) {
      // Full scale at this depth is 32768, not 65535: 0.5 becomes 16384.
      auto v = [](double x) { return static_cast<uint16_t>(std::lround(x * 32768)); };
      return Pixel16{32768, v(c.red), v(c.green), v(c.blue)};
    });
  } else {
    Fill<PixelFloat>(world, width, height, [](const Rgb& c) {
      return PixelFloat{1.0f, float(c.red), float(c.green), float(c.blue)};
    });
  }
  return 0;
}

}  // namespace tintora::cli
