/*
 * Makes a new level whose colour and alpha are float, then scales each colour channel by alpha,
 * one whole channel at a time. RelayoutLevel does the widening first, so the arithmetic works on
 * the copy and the input level stays as it was. ChannelAsFloats lifts a channel out of the
 * interleaved pixels into a plain array, and StoreFloats puts the changed array back in its place.
 */
#include "runtime/images/alpha_association.h"

#include <algorithm>

namespace tintora::host {
namespace {

// One channel of the level as floats, pixel after pixel, and back.
std::vector<float> ChannelAsFloats(const ImageLevel& level, int channel) {
  const OIIO::ImageSpec& spec = level.spec;
  const size_t stride = spec.pixel_bytes(true);
  std::vector<float> values(size_t(spec.width) * spec.height);
  // The source steps a whole pixel at a time and the result one float: in a level of four half
  // channels the steps are 8 bytes and 4.
  OIIO::convert_image(
      1, spec.width, spec.height, 1, level.pixels.data() + ChannelOffset(spec, channel),
      spec.channelformat(channel), stride, stride * spec.width, OIIO::AutoStride, values.data(),
      OIIO::TypeFloat, sizeof(float), sizeof(float) * spec.width, OIIO::AutoStride);
  return values;
}

void StoreFloats(const std::vector<float>& values, int channel, ImageLevel& level) {
  const OIIO::ImageSpec& spec = level.spec;
  const size_t stride = spec.pixel_bytes(true);
  OIIO::convert_image(1, spec.width, spec.height, 1, values.data(), OIIO::TypeFloat, sizeof(float),
                      sizeof(float) * spec.width, OIIO::AutoStride,
                      level.pixels.data() + ChannelOffset(spec, channel),
                      spec.channelformat(channel), stride, stride * spec.width, OIIO::AutoStride);
}

}  // namespace

ImageLevel WithAlphaAssociation(const ImageLevel& level, const std::vector<int>& colour, int alpha,
                                bool toPremultiplied) {
  const OIIO::ImageSpec& spec = level.spec;
  std::vector<int> sources;
  std::vector<std::string> names;
  std::vector<OIIO::TypeDesc> formats;
  for (int c = 0; c < spec.nchannels; ++c) {
    const bool converted = c == alpha || std::find(colour.begin(), colour.end(), c) != colour.end();
    sources.push_back(c);
    names.push_back(spec.channel_name(c));
    formats.push_back(converted ? OIIO::TypeFloat : spec.channelformat(c));
  }
  ImageLevel wide = RelayoutLevel(level, sources, names, formats);
  // Without alpha there is nothing to scale by, but the colour returned is still float.
  if (alpha < 0 || wide.pixels.empty()) return wide;
  const std::vector<float> alphas = ChannelAsFloats(wide, alpha);
  for (int channel : colour) {
    // Were alpha listed as colour, it would be squared, or divided by itself to 1.
    if (channel == alpha) continue;
    std::vector<float> values = ChannelAsFloats(wide, channel);
    for (size_t p = 0; p < values.size(); ++p) {
      if (toPremultiplied) {
        // A colour of 0.5 under alpha 0.25 becomes 0.125, and dividing brings it back to 0.5.
        values[p] = values[p] * alphas[p];
      } else if (alphas[p] != 0.0f) {
        values[p] = values[p] / alphas[p];
      }
    }
    StoreFloats(values, channel, wide);
  }
  return wide;
}

}  // namespace tintora::host
