/*
 * Walks a 32-bit float world in place, row by row, and passes three channels of each pixel through
 * one scalar clamp.
 */
#include "runtime/core/clamp_world.h"

#include <cstddef>
#include <cstdint>

#include "runtime/core/world.h"

namespace tintora::host {

float ClampedToUnit(float value) {
  // The negated test catches NaN, which fails every comparison; written as value <= 0, NaN would
  // go on to the next line and come out as 1.
  if (!(value > 0.0f)) return 0.0f;  // NaN too
  return value < 1.0f ? value : 1.0f;
}

void ClampFloatColours(EffectWorld& world) {
  if (BitsPerChannelOf(world.pixelFormat) != 32) return;
  for (int32_t y = 0; y < world.height; ++y) {
    PixelFloat* row = reinterpret_cast<PixelFloat*>(static_cast<uint8_t*>(world.data) +
                                                    static_cast<ptrdiff_t>(y) * world.rowBytes);
    for (int32_t x = 0; x < world.width; ++x) {
      row[x].red = ClampedToUnit(row[x].red);
      row[x].green = ClampedToUnit(row[x].green);
      row[x].blue = ClampedToUnit(row[x].blue);
    }
  }
}

}  // namespace tintora::host
