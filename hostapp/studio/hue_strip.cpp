/*
 * Builds a one-row picture of the hue circle, with MakeHueStrip filling column after column from
 * HueColour8, and writes single pixels as hex text.
 */
#include "studio/hue_strip.h"

#include <cmath>
#include <cstdio>

namespace tintora::studio {

Pixel8 HueColour8(int32_t degrees) {
  // Each sixth of the circle holds one channel full, one empty and moves
  // the third linearly between them.
  const int32_t sixth = degrees / 60;
  // At 90 degrees `sixth` is 1 and the remainder 30, so `falling` is 127.5 rounded to 128 and the
  // pixel is (128, 255, 0). 360 would select a seventh row, past the table's end.
  const auto rising = uint8_t(std::lround((degrees % 60) * 255.0 / 60.0));
  const auto falling = uint8_t(std::lround((60 - degrees % 60) * 255.0 / 60.0));
  Pixel8 pixel{};
  pixel.alpha = 255;
  const uint8_t channels[6][3] = {{255, rising, 0},  {falling, 255, 0}, {0, 255, rising},
                                  {0, falling, 255}, {rising, 0, 255},  {255, 0, falling}};
  pixel.red = channels[sixth][0];
  pixel.green = channels[sixth][1];
  pixel.blue = channels[sixth][2];
  return pixel;
}

std::string MakeHueStrip(host::OwnedWorld* out) {
  const int32_t made = host::OwnedWorld::Make(HueStripWidth, 1, host::PixelFormatForBits(8), *out);
  if (made != 0) return "the hue strip could not be made (error " + std::to_string(made) + ")";
  auto* row = out->Row<Pixel8>(0);
  for (int32_t degrees = 0; degrees < HueStripWidth; ++degrees) row[degrees] = HueColour8(degrees);
  return {};
}

std::string HexOf(const Pixel8& pixel) {
  // Seven characters and the closing zero fill this exactly.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", pixel.red, pixel.green, pixel.blue);
  return text;
}

}  // namespace tintora::studio
