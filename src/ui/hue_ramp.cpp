/*
 * Computes the bars' colours in integers. The two HSL conversions share one method at different
 * scales: find the colour's spread c and its lowest level m, then let ColorOfHue place the
 * channels.
 */
#include "ui/hue_ramp.h"

#include <algorithm>

#include "engine/integer_hue.h"

int32_t HueRampPosition(int32_t column) {
  // Column 127 gives 1528; column 128 gives 1534, which wraps to 4.
  const int32_t p = 766 + 6 * column;
  return p > 1530 ? p - 1530 : p;
}

Rgb8 HslToRgb8(int32_t hue, int32_t saturation, int32_t lightness) {
  // Lightness limits the spread: at 400 it is at most 110, so m is 145 and the highest level 255.
  const int32_t c = std::min(saturation, lightness <= 255 ? lightness : 510 - lightness);
  const int32_t m = (lightness - c) >> 1;
  const IntegerRgb rgb = ColorOfHue<255>(hue, m, c, [c](int32_t k) { return (k * c + 127) >> 8; });
  return {static_cast<uint8_t>(rgb.red), static_cast<uint8_t>(rgb.green),
          static_cast<uint8_t>(rgb.blue)};
}

Rgb16 HslToRgb16(int32_t hue, int32_t saturation, int32_t lightness) {
  const int32_t c = std::min(saturation, lightness <= 32768 ? lightness : 65536 - lightness);
  const int32_t m = (lightness - c) >> 1;
  const IntegerRgb rgb =
      ColorOfHue<4096>(hue, m, c, [c](int32_t k) { return (k * c + 2048) / 4096; });
  return {static_cast<uint16_t>(rgb.red), static_cast<uint16_t>(rgb.green),
          static_cast<uint16_t>(rgb.blue)};
}
