/*
 * Maps an image as seen under orientations 1 to 8 back to its stored pixels. StoredPoint holds the
 * whole mapping, from a seen point to the stored one; Oriented asks it for every pixel of the
 * turned copy and StoredRegion for two opposite corners, so pictures and regions agree.
 */
#include "studio/orientation.h"

#include <algorithm>
#include <cstdlib>

namespace tintora::studio {

int32_t OrientationOf(int32_t tag) {
  return tag >= 2 && tag <= 8 ? tag : 1;
}

bool SwapsSides(int32_t orientation) {
  // These are the cases where StoredPoint takes the stored x from the seen y.
  return orientation >= 5;
}

void StoredPoint(int32_t orientation, int32_t width, int32_t height, int32_t x, int32_t y,
                 int32_t* storedX, int32_t* storedY) {
  const int32_t right = width - 1;
  const int32_t bottom = height - 1;
  int32_t sx = x;
  int32_t sy = y;
  switch (orientation) {
    case 2:
      sx = right - x;
      break;
    case 3:
      sx = right - x;
      sy = bottom - y;
      break;
    case 4:
      sy = bottom - y;
      break;
    case 5:
      sx = y;
      sy = x;
      break;
    case 6:
      sx = y;
      // For a stored 4x3 image, seen as 3x4, the seen corner (0, 0) comes from stored (0, 2), the
      // bottom left.
      sy = bottom - x;
      break;
    case 7:
      sx = right - y;
      sy = bottom - x;
      break;
    case 8:
      sx = right - y;
      sy = x;
      break;
    default:
      break;
  }
  *storedX = sx;
  *storedY = sy;
}

Rgba8Image Oriented(const Rgba8Image& stored, int32_t orientation) {
  if (orientation == 1) return stored;
  Rgba8Image seen;
  seen.width = SwapsSides(orientation) ? stored.height : stored.width;
  seen.height = SwapsSides(orientation) ? stored.width : stored.height;
  seen.pixels.resize(stored.pixels.size());
  for (int32_t y = 0; y < seen.height; ++y) {
    for (int32_t x = 0; x < seen.width; ++x) {
      int32_t sx = 0;
      int32_t sy = 0;
      StoredPoint(orientation, stored.width, stored.height, x, y, &sx, &sy);
      std::copy_n(&stored.pixels[(size_t(sy) * stored.width + sx) * 4], 4,
                  &seen.pixels[(size_t(y) * seen.width + x) * 4]);
    }
  }
  return seen;
}

Region StoredRegion(int32_t orientation, int32_t width, int32_t height, const Region& seen) {
  // An empty region is refused as it is.
  if (orientation == 1 || seen.width <= 0 || seen.height <= 0) return seen;
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  StoredPoint(orientation, width, height, seen.x, seen.y, &x0, &y0);
  StoredPoint(orientation, width, height, seen.x + seen.width - 1, seen.y + seen.height - 1, &x1,
              &y1);
  // Mirroring can swap the corners, hence min and abs. With orientation 3 and width 10, seen
  // columns 2 to 4 map to 7 and 5: x is 5, width still 3.
  return Region{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1,
                seen.scale};
}

}  // namespace tintora::studio
