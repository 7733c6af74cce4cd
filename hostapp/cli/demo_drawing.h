// What the built-in sample images are drawn with: colours in 0..1, made
// from hue, saturation and lightness, and an image filled pixel by pixel.
#pragma once

#include <cstdint>

#include "runtime/core/world.h"

namespace tintora::cli {

struct Rgb {
  double red, green, blue;  // 0..1
};

// hue in degrees, saturation and lightness 0..1.
Rgb FromHsl(double hue, double saturation, double lightness);

// 0..1 to 0..255, rounded, clamped.
uint8_t To8(double value);

Pixel8 Opaque(const Rgb& rgb);

// An opaque 8-bit image of `width` by `height` whose pixel (x, y) is
// pixel(x, y); an error number if the world cannot be made.
int32_t DrawImage(int32_t width, int32_t height, Pixel8 (*pixel)(int32_t x, int32_t y),
                  host::OwnedWorld& image);

}  // namespace tintora::cli
