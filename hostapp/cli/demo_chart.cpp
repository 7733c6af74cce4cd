#include "demo_chart.h"

#include <array>
#include <cmath>

namespace tintora::cli {
namespace {

constexpr int32_t BandHeight = DemoChartHeight / 6;

struct Rgb {
  double red, green, blue;  // 0..1
};

double HueChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

// hue in degrees, saturation and lightness 0..1.
Rgb FromHsl(double hue, double saturation, double lightness) {
  if (saturation <= 0) return {lightness, lightness, lightness};
  const double q = lightness < 0.5 ? lightness * (1 + saturation)
                                   : lightness + saturation - lightness * saturation;
  const double p = 2 * lightness - q;
  const double h = hue / 360.0;
  return {HueChannel(p, q, h + 1.0 / 3), HueChannel(p, q, h), HueChannel(p, q, h - 1.0 / 3)};
}

uint8_t To8(double value) {
  return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0), 1.0) * 255));
}

Pixel8 Opaque(const Rgb& rgb) {
  return Pixel8{255, To8(rgb.red), To8(rgb.green), To8(rgb.blue)};
}

// Light to dark skin, as 8-bit red, green, blue.
constexpr std::array<std::array<uint8_t, 3>, 8> SkinTones = {{{255, 224, 196},
                                                              {241, 194, 166},
                                                              {224, 172, 132},
                                                              {198, 134, 96},
                                                              {176, 112, 76},
                                                              {141, 85, 54},
                                                              {105, 62, 40},
                                                              {70, 42, 30}}};

Pixel8 ChartPixel(int32_t x, int32_t y) {
  const double across = (x + 0.5) / DemoChartWidth;
  const double down = (y % BandHeight + 0.5) / BandHeight;
  switch (y / BandHeight) {
    case 0:  // every hue at full saturation
      return Opaque(FromHsl(across * 360, 1.0, 0.5));
    case 1:  // every hue from light to dark
      return Opaque(FromHsl(across * 360, 1.0, 0.8 - 0.6 * down));
    case 2:  // every hue, muted
      return Opaque(FromHsl(across * 360, 0.35, 0.55));
    case 3: {  // greys, black to white
      const uint8_t grey = To8(across);
      return Pixel8{255, grey, grey, grey};
    }
    case 4: {  // grey to full colour for six hues
      const int32_t column = x * 6 / DemoChartWidth;
      const double within = (x - column * DemoChartWidth / 6 + 0.5) / (DemoChartWidth / 6);
      return Opaque(FromHsl(column * 60.0, within, 0.5));
    }
    default: {
      const auto& tone = SkinTones[size_t(x) * SkinTones.size() / DemoChartWidth];
      return Pixel8{255, tone[0], tone[1], tone[2]};
    }
  }
}

}  // namespace

int32_t MakeDemoChart(host::OwnedWorld& chart) {
  host::OwnedWorld world;
  if (int32_t error =
          host::OwnedWorld::Make(DemoChartWidth, DemoChartHeight, PixelFormatArgb8, world)) {
    return error;
  }
  for (int32_t y = 0; y < DemoChartHeight; ++y) {
    Pixel8* row = world.Row<Pixel8>(y);
    for (int32_t x = 0; x < DemoChartWidth; ++x) row[x] = ChartPixel(x, y);
  }
  chart = std::move(world);
  return 0;
}

}  // namespace tintora::cli
