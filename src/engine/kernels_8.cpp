/*
 * Recolours a run of 8-bit pixels one by one, either shifting each pixel's own hue, saturation and
 * lightness or replacing its colour with one looked up from its lightness. Both functions take the
 * count and tables from the context and pass alpha through.
 */
#include <algorithm>
#include <cstdlib>

#include "engine/cpu_dispatch.h"
#include "engine/integer_hue.h"

int32_t AdjustPixels8Scalar(void* context, int32_t /*x*/, int32_t /*y*/, Pixel8* in, Pixel8* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  for (uint32_t i = 0; i < run.count; ++i) {
    const Pixel8 p = in[i];
    IntegerHsl hsl = HueOf<255>(state.lightnessCurve8[p.red], state.lightnessCurve8[p.green],
                                state.lightnessCurve8[p.blue]);
    const int32_t h = hsl.hue;

    // +8192 moves the pixel to a grey at its max, -8192 to a grey at its min.
    const int32_t lightness = state.lightnessTable8[h];
    if (lightness != 0) {
      // With max 200, min 100 and a table value of 4096, a is 50: sum goes from 300 to 350 and
      // spread from 100 to 50, so the max stays and the min rises to 150.
      const int32_t a = (lightness * hsl.spread * 8 + 32768) >> 16;
      hsl.sum += a;
      hsl.spread -= std::abs(a);
    }

    // The limit keeps base + c within 0..255.
    int32_t c = (hsl.spread * state.saturationTable8[h] + 127) >> 8;
    // A sum of 300 limits c to 210, which gives base 45 and base + c = 255.
    c = std::min(c, hsl.sum <= 255 ? hsl.sum : 510 - hsl.sum);
    const int32_t base = (hsl.sum - c) >> 1;

    const IntegerRgb rgb =
        ColorOfHue<255>(state.hueTable8[h], base, c, [c](int32_t v) { return (v * c + 127) >> 8; });
    out[i] = Pixel8{p.alpha, static_cast<uint8_t>(rgb.red), static_cast<uint8_t>(rgb.green),
                    static_cast<uint8_t>(rgb.blue)};
  }
  return 0;
}

int32_t ColorizePixels8Scalar(void* context, int32_t /*x*/, int32_t /*y*/, Pixel8* in,
                              Pixel8* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  for (uint32_t i = 0; i < run.count; ++i) {
    const Pixel8 p = in[i];
    // The addition is done in int, so 255 + 255 does not wrap and l stays a valid index within
    // 0..255.
    const int32_t l =
        (std::max({p.red, p.green, p.blue}) + std::min({p.red, p.green, p.blue})) >> 1;
    out[i] = Pixel8{p.alpha, state.colorizeTable8[0][l], state.colorizeTable8[1][l],
                    state.colorizeTable8[2][l]};
  }
  return 0;
}
