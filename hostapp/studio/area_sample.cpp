/*
 * Averages a world's four channels after taking every value into the file's sample type.
 * MeanInFileUnits picks the file type, AccumulateAtDepth picks the pixel type from the world's
 * depth, and Accumulate runs the loop for that pair. One array of double sums passes through all
 * three.
 */
#include "studio/area_sample.h"

#include "runtime/core/image_io_samples.h"
#include "runtime/core/world.h"
#include "studio/source_pixel.h"

namespace tintora::studio {
namespace {

template <class FileValue, class Pixel>
void Accumulate(const EffectWorld& world, double sums[4]) {
  // Converting before summing gives each value the file's own steps while the mean keeps its
  // fraction: reds of 10 and 11 in an 8-bit file give 10.5.
  const auto channel = [](auto host) {
    FileValue value{};
    host::ToFile(host, value);
    return double(value);
  };
  for (int32_t y = 0; y < world.height; ++y) {
    // Rows are stepped by rowBytes, since a row may take more bytes than its pixels fill.
    const auto* row = reinterpret_cast<const Pixel*>(static_cast<const uint8_t*>(world.data) +
                                                     ptrdiff_t(y) * world.rowBytes);
    for (int32_t x = 0; x < world.width; ++x) {
      sums[0] += channel(row[x].red);
      sums[1] += channel(row[x].green);
      sums[2] += channel(row[x].blue);
      sums[3] += channel(row[x].alpha);
    }
  }
}

template <class FileValue>
bool AccumulateAtDepth(const EffectWorld& world, double sums[4]) {
  switch (host::BitsPerChannelOf(world.pixelFormat)) {
    case 8:
      Accumulate<FileValue, Pixel8>(world, sums);
      return true;
    case 16:
      Accumulate<FileValue, Pixel16>(world, sums);
      return true;
    case 32:
      Accumulate<FileValue, PixelFloat>(world, sums);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool MeanInFileUnits(const EffectWorld& world, host::FileSamples samples, AreaSample* out) {
  // Widened before multiplying, as 65536 by 65536 would overflow 32 bits.
  const int64_t count = int64_t{world.width} * world.height;
  if (count <= 0) return false;
  double sums[4] = {0, 0, 0, 0};
  bool known = false;
  switch (samples) {
    case host::FileSamples::UInt8:
      out->bits = 8;
      known = AccumulateAtDepth<uint8_t>(world, sums);
      break;
    case host::FileSamples::UInt16:
      out->bits = 16;
      known = AccumulateAtDepth<uint16_t>(world, sums);
      break;
    default:
      out->bits = 32;
      known = AccumulateAtDepth<float>(world, sums);
      break;
  }
  // By this return out already has its bits, but its means and hue are untouched.
  if (!known) return false;
  out->red = sums[0] / double(count);
  out->green = sums[1] / double(count);
  out->blue = sums[2] / double(count);
  out->alpha = sums[3] / double(count);
  out->hue = HueDegrees(out->red, out->green, out->blue);
  return true;
}

}  // namespace tintora::studio
