// How the page shows an image whose file says it is to be seen turned or
// mirrored (the EXIF and TIFF orientation tag, 1 to 8): the studio turns
// only what it shows, never the pixels the effect works on or saves.
#pragma once

#include <cstdint>

#include "studio/preview_image.h"

namespace tintora::studio {

// The tag's value; anything but 2 to 8 is 1, as stored.
int32_t OrientationOf(int32_t tag);

// Whether the image is seen with its width and height swapped.
bool SwapsSides(int32_t orientation);

// The picture of stored pixels as it is seen.
Rgba8Image Oriented(const Rgba8Image& stored, int32_t orientation);

// The stored pixel seen at (x, y) of a stored width x height image.
void StoredPoint(int32_t orientation, int32_t width, int32_t height, int32_t x, int32_t y,
                 int32_t* storedX, int32_t* storedY);

// The stored pixels of a region as seen (its scale unchanged).
Region StoredRegion(int32_t orientation, int32_t width, int32_t height, const Region& seen);

}  // namespace tintora::studio
