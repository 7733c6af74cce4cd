// One pixel of the image being edited, as the eyedropper reports it: its
// channels in the world's own units and its HSL hue.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

namespace tintora::studio {

struct SourcePixel {
  int32_t depth = 8;  // bits per channel: 8 (0..255), 16 (0..32768), 32 (float, 1 is full)
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
  // 0 <= hue < 360; 0 for greys, where no hue exists.
  double hue = 0;
};

// The HSL hue, in degrees, of three channels in any one unit: the hue
// depends only on how the channels differ, so 8-bit, 16-bit and float
// values need no conversion, and float values outside 0..1 are taken as
// they are.
double HueDegrees(double red, double green, double blue);

// The pixel at (x, y), which lies inside `world`; false for a world of no
// known depth.
bool ReadSourcePixel(const EffectWorld& world, int32_t x, int32_t y, SourcePixel* out);

}  // namespace tintora::studio
