#include "engine/colorize_math.h"

#include <algorithm>
#include <cstddef>

#include "engine/table_math.h"

namespace {

// The ramp's falling edge, entries 44 to 84. It is not a straight line; the
// 8-bit colourise output follows it exactly.
constexpr uint8_t FallingEdge[41] = {244, 237, 231, 224, 218, 211, 205, 199, 193, 187, 182,
                                     176, 170, 165, 159, 153, 148, 142, 137, 132, 126, 121,
                                     115, 110, 104, 99,  93,  88,  82,  76,  71,  65,  59,
                                     53,  47,  40,  34,  28,  21,  14,  7};

// Full from 0 to 43, the edge down to 84, zero to 171, then the mirror image
// (entry k equals entry 256 - k).
constexpr std::array<uint8_t, 256> MakeHueRamp8() {
  std::array<uint8_t, 256> ramp{};
  for (size_t k = 0; k <= 128; ++k) {
    uint8_t value = 0;
    if (k <= 43) {
      value = 255;
    } else if (k <= 84) {
      value = FallingEdge[k - 44];
    }
    ramp[k] = value;
    if (k > 0) ramp[256 - k] = value;
  }
  return ramp;
}

// The intensity, in 15-bit fixed point, of a channel at hue position p: full
// within a sixth of its centre, nothing beyond a third, linear between.
int64_t ChannelProfile(int64_t p) {
  int64_t delta = p <= 12288 ? 8192 - p : p - 16384;
  if (delta > 4096) return 32768;
  if (delta < 0) return 0;
  return 8 * delta;
}

// The next channel's hue position, a third of a turn further.
int64_t NextThird(int64_t p) {
  return p >= 8192 ? p - 8192 : p + 16384;
}

}  // namespace

const std::array<uint8_t, 256> HueRamp8 = MakeHueRamp8();

ColorizeAmounts SanitizedColorizeAmounts(const AdjustState& state) {
  return ColorizeAmounts{WrapDegrees(state.colorizeHue),
                         std::clamp(state.colorizeSaturation, 0, 100),
                         ClampPercent(state.colorizeLightness)};
}

void HslToRgbDeep(ColorizeEntryDeep* entries, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    ColorizeEntryDeep& e = entries[i];
    const int64_t l = e.values[2];
    const int64_t m = l <= 16384 ? l : 32768 - l;
    const int64_t c = (m * e.values[1]) >> 14;
    const int64_t base = (c == 32768 ? 16384 : l) - c / 2;
    const int64_t red = e.values[0];
    const int64_t green = NextThird(red);
    const int64_t blue = NextThird(green);
    auto channel = [&](int64_t p) {
      return static_cast<uint16_t>(base + ((ChannelProfile(p) * c + 16384) >> 15));
    };
    e = ColorizeEntryDeep{0, {channel(red), channel(green), channel(blue)}};
  }
}
