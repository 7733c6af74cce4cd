/*
 * Rebuilds the colour of the smaller MIP levels from the top level, which must already hold its
 * final pixels. For each level and colour channel, the channel of the level above is unpacked to
 * floats, averaged down to the smaller size and packed back in that level's own channel type.
 * Other channels are never written.
 */
#include "runtime/images/mip_levels.h"

#include <algorithm>
#include <vector>

namespace tintora::host {
namespace {

// Steps through the interleaved pixels by whole pixel size, so one channel is picked out whatever
// the types of its neighbours. Integer samples come out normalised, 255 in 8 bits as 1.0.
std::vector<float> ChannelAsFloat(const ImageLevel& level, int channel) {
  const OIIO::ImageSpec& spec = level.spec;
  std::vector<float> values(size_t(spec.width) * spec.height);
  const size_t stride = spec.pixel_bytes(true);
  OIIO::convert_image(
      1, spec.width, spec.height, 1, level.pixels.data() + ChannelOffset(spec, channel),
      spec.channelformat(channel), stride, stride * spec.width, OIIO::AutoStride, values.data(),
      OIIO::TypeFloat, sizeof(float), OIIO::AutoStride, OIIO::AutoStride);
  return values;
}

void StoreChannel(const std::vector<float>& values, int channel, ImageLevel& level) {
  const OIIO::ImageSpec& spec = level.spec;
  const size_t stride = spec.pixel_bytes(true);
  OIIO::convert_image(1, spec.width, spec.height, 1, values.data(), OIIO::TypeFloat, sizeof(float),
                      OIIO::AutoStride, OIIO::AutoStride,
                      level.pixels.data() + ChannelOffset(spec, channel),
                      spec.channelformat(channel), stride, stride * spec.width, OIIO::AutoStride);
}

// Each pixel of the smaller image is the mean of the pixels of the larger
// one that it covers (the span rounded outwards).
std::vector<float> BoxDownsample(const std::vector<float>& from, int fromWidth, int fromHeight,
                                 int width, int height) {
  std::vector<float> to(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    // The start rounds down and the end up, in 64 bits so that the products cannot overflow. From
    // 5 rows to 2, the first covers rows 0-2 and the second rows 2-4, so the middle row counts in
    // both with full weight.
    const int y0 = int(int64_t(y) * fromHeight / height);
    const int y1 = std::max(y0 + 1, int((int64_t(y + 1) * fromHeight + height - 1) / height));
    for (int x = 0; x < width; ++x) {
      const int x0 = int(int64_t(x) * fromWidth / width);
      const int x1 = std::max(x0 + 1, int((int64_t(x + 1) * fromWidth + width - 1) / width));
      double sum = 0;
      for (int sy = y0; sy < std::min(y1, fromHeight); ++sy) {
        for (int sx = x0; sx < std::min(x1, fromWidth); ++sx)
          sum += from[size_t(sy) * fromWidth + sx];
      }
      const int count = (std::min(y1, fromHeight) - y0) * (std::min(x1, fromWidth) - x0);
      // An empty larger image gives count 0; dividing by 1 then yields 0 instead of NaN.
      to[size_t(y) * width + x] = float(sum / std::max(count, 1));
    }
  }
  return to;
}

}  // namespace

void RebuildColourLevels(ImageSubimage& subimage, const ColourChannels& channels) {
  // Alpha is not the effect's to change: the file's own levels of it stay.
  std::vector<int> colour = {channels.red, channels.green, channels.blue};
  // Sorting brings equal indices together for `unique`, so a channel serving as several colours is
  // rebuilt once. The -1 of a missing colour must go too, as it is no channel to read or write.
  std::sort(colour.begin(), colour.end());
  colour.erase(std::unique(colour.begin(), colour.end()), colour.end());
  colour.erase(std::remove(colour.begin(), colour.end(), -1), colour.end());
  // The order matters: each level is averaged from the one above after that one was rebuilt, so
  // rounding to the stored type carries downwards.
  for (size_t m = 1; m < subimage.levels.size(); ++m) {
    const ImageLevel& above = subimage.levels[m - 1];
    ImageLevel& level = subimage.levels[m];
    for (int channel : colour) {
      StoreChannel(BoxDownsample(ChannelAsFloat(above, channel), above.spec.width,
                                 above.spec.height, level.spec.width, level.spec.height),
                   channel, level);
    }
  }
}

}  // namespace tintora::host
