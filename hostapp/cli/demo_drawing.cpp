/*
 * Colour and drawing helpers for the sample images: HSL becomes fractional RGB, then 8-bit opaque
 * pixels, and DrawImage fills a world by asking a function for each pixel.
 */
#include "demo_drawing.h"

#include <cmath>
#include <utility>

namespace tintora::cli {

namespace {

// Wraps t by one turn at most, so hues should stay within 0 to 360. The channel climbs from p to q
// over the first sixth, holds q up to a half, falls back by two thirds and then stays at p.
double HueChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

}  // namespace

Rgb FromHsl(double hue, double saturation, double lightness) {
  if (saturation <= 0) return {lightness, lightness, lightness};
  const double q = lightness < 0.5 ? lightness * (1 + saturation)
                                   : lightness + saturation - lightness * saturation;
  const double p = 2 * lightness - q;
  const double h = hue / 360.0;
  return {HueChannel(p, q, h + 1.0 / 3), HueChannel(p, q, h), HueChannel(p, q, h - 1.0 / 3)};
}

// Clamps before scaling, so out-of-range values cannot wrap around; 0.5 gives 127.5, which rounds
// to 128.
uint8_t To8(double value) {
  return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0), 1.0) * 255));
}

Pixel8 Opaque(const Rgb& rgb) {
  return Pixel8{255, To8(rgb.red), To8(rgb.green), To8(rgb.blue)};
}

int32_t DrawImage(int32_t width, int32_t height, Pixel8 (*pixel)(int32_t x, int32_t y),
                  host::OwnedWorld& image) {
  // Drawn into a local world and moved out at the end, so a failed Make leaves the caller's image
  // as it was.
  host::OwnedWorld world;
  if (int32_t error = host::OwnedWorld::Make(width, height, PixelFormatArgb8, world)) return error;
  for (int32_t y = 0; y < height; ++y) {
    Pixel8* row = world.Row<Pixel8>(y);
    for (int32_t x = 0; x < width; ++x) row[x] = pixel(x, y);
  }
  image = std::move(world);
  return 0;
}

}  // namespace tintora::cli
