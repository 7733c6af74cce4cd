/*
 * Reads one pixel at its world's own depth and derives its hue. ReadSourcePixel picks the pixel
 * layout from the bits per channel, Read copies the channels out unscaled, and HueDegrees turns
 * them into an angle.
 */
#include "studio/source_pixel.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/world.h"

namespace tintora::studio {
namespace {

template <class Pixel>
void Read(const EffectWorld& world, int32_t x, int32_t y, SourcePixel* out) {
  // Rows lie rowBytes apart, so the step to row y is counted in bytes before the cast to Pixel.
  const auto* row = reinterpret_cast<const Pixel*>(static_cast<const uint8_t*>(world.data) +
                                                   ptrdiff_t(y) * world.rowBytes);
  const Pixel& pixel = row[x];
  out->red = pixel.red;
  out->green = pixel.green;
  out->blue = pixel.blue;
  out->alpha = pixel.alpha;
}

}  // namespace

double HueDegrees(double red, double green, double blue) {
  const double high = std::max({red, green, blue});
  const double chroma = high - std::min({red, green, blue});
  // Negated so that a NaN chroma returns here too, as a grey does.
  if (!(chroma > 0)) return 0;
  double sixths = 0;
  if (high == red) {
    sixths = (green - blue) / chroma;
  } else if (high == green) {
    sixths = (blue - red) / chroma + 2;
  } else {
    sixths = (red - green) / chroma + 4;
  }
  const double hue = sixths * 60;
  // 255, 0, 128 gives -128 / 255 * 60, about -30.1, which becomes 329.9.
  return hue < 0 ? hue + 360 : hue;
}

bool ReadSourcePixel(const EffectWorld& world, int32_t x, int32_t y, SourcePixel* out) {
  out->depth = host::BitsPerChannelOf(world.pixelFormat);
  switch (out->depth) {
    case 8:
      Read<Pixel8>(world, x, y, out);
      break;
    case 16:
      Read<Pixel16>(world, x, y, out);
      break;
    case 32:
      Read<PixelFloat>(world, x, y, out);
      break;
    default:
      return false;
  }
  out->hue = HueDegrees(out->red, out->green, out->blue);
  return true;
}

}  // namespace tintora::studio
