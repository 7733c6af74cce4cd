// What the picker reports of an area of the image: the mean of its pixels
// in the file's own units (0..255 for 8-bit files, 0..65535 for 16-bit,
// 1 is full for half and float), so that the numbers match what other
// programs show for the same file, and the hue of that mean.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"
#include "runtime/images/image_channels.h"

namespace tintora::studio {

struct AreaSample {
  int32_t bits = 8;  // of the file's samples: 8, 16 or 32 (half and float)
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
  double hue = 0;  // 0 <= hue < 360; 0 for greys
};

// The mean of every pixel of `world`, each taken into the units of
// `samples` as writing the file would; false for a world of no known depth
// or no pixels.
bool MeanInFileUnits(const EffectWorld& world, host::FileSamples samples, AreaSample* out);

}  // namespace tintora::studio
