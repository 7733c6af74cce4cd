#include "runtime/images/alpha_association.h"

namespace tintora::host {
namespace {

// One channel of the level as floats, pixel after pixel, and back.
std::vector<float> ChannelAsFloats(const ImageLevel& level, int channel) {
  const OIIO::ImageSpec& spec = level.spec;
  const size_t stride = spec.pixel_bytes(true);
  std::vector<float> values(size_t(spec.width) * spec.height);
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

void ConvertAlphaAssociation(ImageLevel& level, const std::vector<int>& colour, int alpha,
                             bool toPremultiplied) {
  if (alpha < 0 || level.pixels.empty()) return;
  const std::vector<float> alphas = ChannelAsFloats(level, alpha);
  for (int channel : colour) {
    if (channel == alpha) continue;
    std::vector<float> values = ChannelAsFloats(level, channel);
    for (size_t p = 0; p < values.size(); ++p) {
      if (toPremultiplied) {
        values[p] = values[p] * alphas[p];
      } else if (alphas[p] != 0.0f) {
        values[p] = values[p] / alphas[p];
      }
    }
    StoreFloats(values, channel, level);
  }
}

}  // namespace tintora::host
