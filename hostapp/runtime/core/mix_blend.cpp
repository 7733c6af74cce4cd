/*
 * Moves a rendered world's colour back towards its source in place, and parses the mix that sets
 * how far. BlendWithSource settles formats, sizes and data, then picks the pixel type from the
 * channel depth; the row loop blends red, green and blue and never writes alpha.
 */
#include "runtime/core/mix_blend.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "runtime/core/world.h"

namespace tintora::host {
namespace {

template <class Channel>
Channel Blended(Channel source, Channel result, double mix) {
  // For 8-bit values 100 and 201 at a mix of 0.5 this is 150.5, stored as 151.
  const double value = double(source) + (double(result) - double(source)) * mix;
  if constexpr (std::is_same_v<Channel, float>) {
    return float(value);
  } else {
    // Between two values of the channel's range, so rounding stays in it.
    return Channel(std::floor(value + 0.5));
  }
}

// The offset is counted in bytes before the cast, since a row may be longer than its pixels, and
// is widened so that large worlds don't overflow 32 bits.
template <class Pixel>
Pixel* RowOf(const EffectWorld& world, int32_t y) {
  return reinterpret_cast<Pixel*>(static_cast<uint8_t*>(world.data) +
                                  static_cast<ptrdiff_t>(y) * world.rowBytes);
}

template <class Pixel>
void BlendRows(const EffectWorld& source, EffectWorld& rendered, double mix) {
  const int32_t width = std::min(source.width, rendered.width);
  const int32_t height = std::min(source.height, rendered.height);
  for (int32_t y = 0; y < height; ++y) {
    const Pixel* from = RowOf<Pixel>(source, y);
    Pixel* to = RowOf<Pixel>(rendered, y);
    for (int32_t x = 0; x < width; ++x) {
      if (mix <= 0.0) {
        // The source's own values, even where the result holds an infinity
        // that a product with 0 would turn into NaN.
        to[x].red = from[x].red;
        to[x].green = from[x].green;
        to[x].blue = from[x].blue;
        continue;
      }
      to[x].red = Blended(from[x].red, to[x].red, mix);
      to[x].green = Blended(from[x].green, to[x].green, mix);
      to[x].blue = Blended(from[x].blue, to[x].blue, mix);
    }
  }
}

}  // namespace

bool ParseMix(std::string_view text, double* mix) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Text left over after the number, as in "0.5x", is refused, and IsMix turns away the NaN and
  // infinities that from_chars accepts. The target is not written on failure.
  if (text.empty() || error != std::errc() || stop != end || !IsMix(value)) return false;
  *mix = value + 0.0;  // -0 is 0
  return true;
}

int32_t BlendWithSource(const EffectWorld& source, EffectWorld& rendered, double mix) {
  // Comes before the format check, so a full mix succeeds even for worlds of different formats.
  if (!IsMix(mix) || mix >= FullMix) return 0;
  if (source.pixelFormat != rendered.pixelFormat) return ErrParameter;
  // An empty shared area returns before the null check, so a world without pixels may have null
  // data.
  if (std::min(source.width, rendered.width) <= 0 || std::min(source.height, rendered.height) <= 0)
    return 0;
  if (source.data == nullptr || rendered.data == nullptr) return ErrNullArgument;
  switch (BitsPerChannelOf(rendered.pixelFormat)) {
    case 8:
      BlendRows<Pixel8>(source, rendered, mix);
      return 0;
    case 16:
      BlendRows<Pixel16>(source, rendered, mix);
      return 0;
    case 32:
      BlendRows<PixelFloat>(source, rendered, mix);
      return 0;
    default:
      return ErrParameter;
  }
}

}  // namespace tintora::host
