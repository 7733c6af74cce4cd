#include "runtime/core/render_bands.h"

#include <algorithm>

namespace tintora::host {

namespace {

constexpr int64_t BandWorldBytes = int64_t{32} << 20;

}  // namespace

int32_t BandRows(int32_t width, int32_t height, int64_t worldBytesPerPixel) {
  const int64_t rowBytes = std::max<int64_t>(int64_t{width} * worldBytesPerPixel, 1);
  return int32_t(std::clamp<int64_t>(BandWorldBytes / rowBytes, 16, std::max(height, 1)));
}

}  // namespace tintora::host
