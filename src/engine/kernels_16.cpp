/*
 * Adjusts or colourizes a run of 16-bit pixels one at a time in integer arithmetic. The adjust
 * path bends each channel by a curve, splits the result into hue, spread and sum, reads three
 * hue-indexed tables and rebuilds the colour. The colorize path only looks up lightness in three
 * output tables. The lane kernels must give the same bits, so rounding and step order matter.
 */
#include <algorithm>
#include <cstdlib>

#include "engine/cpu_dispatch.h"
#include "engine/integer_hue.h"

namespace {

// The host's 16-bit buffers hold 0..32768; anything above is taken as full
// intensity so that no curve or table is read past its end.
inline int32_t Channel16(uint16_t v) {
  return std::min<int32_t>(v, DeepFullScale);
}

// A 4097-entry table on the 0..32768 scale, interpolated between entries.
inline int32_t CurveAt(const uint16_t* curve, int32_t v) {
  const int32_t i = v >> 3, f = v & 7;
  // At v = 32768, i is 4096, the last entry; returning here keeps curve[i + 1] from being read
  // past the end.
  if (f == 0) return curve[i];
  return curve[i] + (((curve[i + 1] - curve[i]) * f + 4) >> 3);
}

// A hue-indexed deep table at hue h (16 steps per entry), interpolated.
inline int32_t HueTableAt(const int32_t* table, int32_t ix, int32_t fr) {
  if (fr == 0) return table[ix];
  return table[ix] + (((table[ix + 1] - table[ix]) * fr + 8) >> 4);
}

// The target hue between two entries, interpolated the short way round.
inline int32_t TargetHue(const int32_t* table, int32_t ix, int32_t fr) {
  if (fr == 0) return table[ix];
  int32_t t0 = table[ix];
  int32_t delta = table[ix + 1] - t0;
  // With HueStepsDeep at 24576, entries 24000 and 500 give delta -23500, which becomes 1076; fr =
  // 15 then yields 25009, wrapped below to 433.
  if (delta > 18432) {
    t0 += HueStepsDeep;
    delta -= HueStepsDeep;
  } else if (delta < -18432) {
    delta += HueStepsDeep;
  }
  int32_t th = ((fr * delta + 8) >> 4) + t0;
  if (th < 0) th += HueStepsDeep;
  if (th > HueStepsDeep) th -= HueStepsDeep;
  return th;
}

}  // namespace

int32_t AdjustPixels16Scalar(void* context, int32_t /*x*/, int32_t /*y*/, Pixel16* in,
                             Pixel16* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  const uint16_t* curve = state.lightnessCurveDeep;
  for (uint32_t i = 0; i < run.count; ++i) {
    const Pixel16 p = in[i];
    IntegerHsl hsl =
        HueOf<4096>(CurveAt(curve, Channel16(p.red)), CurveAt(curve, Channel16(p.green)),
                    CurveAt(curve, Channel16(p.blue)));
    const int32_t ix = hsl.hue >> 4, fr = hsl.hue & 15;

    const int32_t lightness = static_cast<int16_t>(HueTableAt(state.lightnessTableDeep, ix, fr));
    if (lightness != 0) {
      // Division truncates toward zero where a shift would floor: a product of -8192 gives 0, not
      // -1.
      const int32_t a = (lightness * hsl.spread + 4096) / 8192;
      hsl.sum += a;
      // A positive a thus raises the minimum and keeps the maximum; a negative one lowers the
      // maximum and keeps the minimum.
      hsl.spread -= std::abs(a);
    }

    const int32_t factor = static_cast<int16_t>(HueTableAt(state.saturationTableDeep, ix, fr));
    int32_t c = (factor * hsl.spread + 128) / 256;
    // Keeps base at or above 0 and base + c within 32768: sum 50000 caps c at 15536, so base is
    // 17232 and the top exactly 32768.
    c = std::min(c, hsl.sum <= 32768 ? hsl.sum : 65536 - hsl.sum);
    const int32_t base = (hsl.sum - c) >> 1;

    const IntegerRgb rgb = ColorOfHue<4096>(TargetHue(state.hueTableDeep, ix, fr), base, c,
                                            [c](int32_t v) { return (v * c + 2048) / 4096; });
    out[i] = Pixel16{p.alpha, static_cast<uint16_t>(rgb.red), static_cast<uint16_t>(rgb.green),
                     static_cast<uint16_t>(rgb.blue)};
  }
  return 0;
}

int32_t ColorizePixels16Scalar(void* context, int32_t /*x*/, int32_t /*y*/, Pixel16* in,
                               Pixel16* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  for (uint32_t i = 0; i < run.count; ++i) {
    const Pixel16 p = in[i];
    const int32_t r = Channel16(p.red), g = Channel16(p.green), b = Channel16(p.blue);
    // Clamped channels keep l within 0..32768, the range CurveAt accepts.
    const int32_t l = (std::max({r, g, b}) + std::min({r, g, b})) >> 1;
    out[i] = Pixel16{p.alpha, static_cast<uint16_t>(CurveAt(state.colorizeTableDeep[0], l)),
                     static_cast<uint16_t>(CurveAt(state.colorizeTableDeep[1], l)),
                     static_cast<uint16_t>(CurveAt(state.colorizeTableDeep[2], l))};
  }
  return 0;
}
