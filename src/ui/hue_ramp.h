// The colours of the control's hue bars.
#pragma once

#include <cstdint>

// Position on the 1530-step hue circle of bar column 0..255: column 0 shows
// about 180 degrees, red sits between columns 127 and 128.
int32_t HueRampPosition(int32_t column);

struct Rgb8 {
  uint8_t red, green, blue;
  bool operator==(const Rgb8&) const = default;
};

struct Rgb16 {
  uint16_t red, green, blue;
  bool operator==(const Rgb16&) const = default;
};

// Hue 0..1530 (255 per sixth), saturation 0..255, lightness 0..510.
Rgb8 HslToRgb8(int32_t hue, int32_t saturation, int32_t lightness);

// Hue 0..24576 (4096 per sixth), saturation 0..32768, lightness 0..65536.
Rgb16 HslToRgb16(int32_t hue, int32_t saturation, int32_t lightness);
