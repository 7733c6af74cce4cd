#include "demo_chart.h"

#include <array>

#include "demo_drawing.h"

namespace tintora::cli {
namespace {

constexpr int32_t BandHeight = DemoChartHeight / 6;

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
  return DrawImage(DemoChartWidth, DemoChartHeight, ChartPixel, chart);
}

}  // namespace tintora::cli
