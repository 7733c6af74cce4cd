// The pictures the studio page shows: the image scaled to the preview size,
// any world turned into 8-bit RGBA for the browser, the difference between
// two worlds as a heat map, and PNG files made in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/effect_interface.h"
#include "runtime/colour/colour_processor.h"
#include "runtime/core/world.h"

namespace tintora::studio {

// Pixels for the browser: rows top to bottom, four bytes R, G, B, A each.
struct Rgba8Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
};

// The size a world of width x height is shown at when its longer side may be
// at most `longestSide` (above 0): never enlarged, each side at least 1,
// rounded to the nearest pixel.
void PreviewSize(int32_t width, int32_t height, int32_t longestSide, int32_t* previewWidth,
                 int32_t* previewHeight);

// A world of the source's depth at the preview size. A source that already
// fits is copied exactly; a larger one is averaged down (a box filter, which
// never leaves the source's value range). Empty text on success.
std::string ScaleWorld(const EffectWorld& source, int32_t longestSide, host::OwnedWorld* out);

// A part of an image and how much smaller it is shown: `scale` source pixels
// each way become one (1 = 100 %).
struct Region {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t scale = 1;
  bool operator==(const Region&) const = default;
};

// The region's pixels, each output pixel the mean of its scale x scale block
// (the blocks at the right and bottom edges may be smaller), rounded to the
// nearest step for 8 and 16 bits. Refused unless the region lies inside the
// source and scale is 1..64.
std::string CropWorld(const EffectWorld& source, const Region& region, host::OwnedWorld* out);

// How float pixels are shown: multiplied by 2^exposureStops in scene-linear
// values before the view (ColourConfig::DisplayProcessor); 8- and 16-bit
// worlds ignore it.
struct FloatView {
  double exposureStops = 0.0;
};

// 8-bit worlds travel unchanged; 16-bit (0..32768) and float (0..1, clamped)
// channels are rounded to the nearest 8-bit step. With `view` (a conversion
// to a display that changes something) the red, green and blue, as 0..1
// values, go through it first; alpha never does.
Rgba8Image ToRgba8(const EffectWorld& world, const host::ColourProcessor* view = nullptr);

// How two pictures of one size differ, pixel by pixel.
struct Difference {
  Rgba8Image heatMap;
  int64_t changedPixels = 0;
  int32_t largest = 0;  // largest change of one channel, 0..255
};

enum class ChangeShown { Heat, Grey };

// Heat: pixels whose R, G, B and A are equal show the before picture dimmed
// to grey; changed ones a colour from dark red (a change of 1) through orange
// and yellow to white (255) for their largest channel change. Grey: every
// pixel is the grey level of its largest channel change, unchanged ones
// black. Pictures of different sizes give an empty heat map.
Difference HeatMap(const Rgba8Image& before, const Rgba8Image& after,
                   ChangeShown shown = ChangeShown::Heat);

// A PNG file of the picture; empty when encoding fails.
std::string EncodePng(const Rgba8Image& image);

}  // namespace tintora::studio
