/*
 * Sizes a band by dividing a fixed byte budget by the bytes one row takes.
 */
#include "runtime/core/render_bands.h"

#include <algorithm>

namespace tintora::host {

namespace {

constexpr int64_t BandWorldsTarget = int64_t{32} << 20;

}  // namespace

int32_t BandRows(int32_t width, int32_t height, int64_t worldBytesPerPixel) {
  // At least 1, so a zero width never divides by zero; 3840 pixels of 32 bytes give 273 rows.
  const int64_t rowBytes = std::max<int64_t>(int64_t{width} * worldBytesPerPixel, 1);
  return int32_t(std::clamp<int64_t>(BandWorldsTarget / rowBytes, 16, std::max(height, 1)));
}

int64_t BandWorldBytes(int32_t width, int32_t height) {
  return int64_t{BandRows(width, height)} * std::max(width, 0) * RenderWorldBytesPerPixel;
}

}  // namespace tintora::host
