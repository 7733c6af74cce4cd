// A large image is rendered in bands of rows, each through the same two
// worlds: the effect works on each pixel alone, so a band renders as it would
// within the whole image, and the worlds stay small however large the image.
#pragma once

#include <cstdint>

namespace tintora::host {

// Two worlds of four floats per pixel: the most a render's input and output
// take.
constexpr int64_t RenderWorldBytesPerPixel = 2 * 4 * sizeof(float);

// The rows of one band of an image of that size: the two worlds of a band
// take about 32 MB, and each band is still wide work for every core.
// `worldBytesPerPixel` is what both worlds take per pixel when the depth is
// known (fewer bands at 8 and 16 bits), else the most a render takes.
int32_t BandRows(int32_t width, int32_t height,
                 int64_t worldBytesPerPixel = RenderWorldBytesPerPixel);

// What the two worlds of an image's bands take: all a render holds besides
// the image itself.
int64_t BandWorldBytes(int32_t width, int32_t height);

}  // namespace tintora::host
