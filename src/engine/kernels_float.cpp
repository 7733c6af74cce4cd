/*
 * Recolours runs of float pixels one at a time, either shifting each pixel's own hue, saturation
 * and lightness through interpolated tables or giving the whole run one hue and saturation. The
 * SSE4.1 kernels reproduce these results bit for bit, so operand order and the mix of single and
 * double precision must change in both together.
 */
#include <algorithm>

#include "engine/colorize_math.h"
#include "engine/cpu_dispatch.h"
#include "engine/float_hue.h"
#include "engine/float_kernel_setup.h"
#include "engine/table_math.h"

namespace {

inline float TableAt(const int32_t* table, TablePosition pos) {
  const auto t0 = static_cast<float>(table[pos.ix]);
  // Returning here also lets the last entry be looked up, as table[pos.ix + 1] is not read.
  if (pos.frac == 0.0f) return t0;
  return t0 + (static_cast<float>(table[pos.ix + 1]) - t0) * pos.frac;
}

// The target hue in turns, interpolated the short way round.
inline float TargetHue(const int32_t* table, TablePosition pos) {
  float th = static_cast<float>(table[pos.ix]);
  if (pos.frac != 0.0f) {
    float delta = static_cast<float>(table[pos.ix + 1]) - th;
    // A turn is 24576 units, and a jump of more than three quarters of it counts as crossing the
    // seam. From 24000 to 500, delta is -23500 and becomes 1076; at frac 0.75 th reaches 24807 and
    // wraps to 231.
    if (delta > 18432.0f) {
      th += 24576.0f;
      delta += -24576.0f;
    } else if (delta < -18432.0f) {
      delta += 24576.0f;
    }
    th = th + delta * pos.frac;
    if (th < 0.0f) th += 24576.0f;
    if (th > 24576.0f) th += -24576.0f;
  }
  return static_cast<float>(th * (1.0 / 24576.0));
}

}  // namespace

int32_t AdjustPixelsFloatScalar(void* context, int32_t /*x*/, int32_t /*y*/, PixelFloat* in,
                                PixelFloat* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  // Clamped like the integer builds, so that every depth renders one value alike.
  const float amount = static_cast<float>(ClampPercent(state.master.lightness)) * 0.01f;
  for (uint32_t i = 0; i < run.count; ++i) {
    const PixelFloat p = in[i];
    FloatHsl hsl =
        HueOfFloat(ApplyLightnessStep(p.red, amount), ApplyLightnessStep(p.green, amount),
                   ApplyLightnessStep(p.blue, amount));
    const TablePosition pos = PositionOf(hsl.hue);

    const auto lightness =
        static_cast<float>(TableAt(state.lightnessTableDeep, pos) * (1.0 / 8192.0));
    if (lightness != 0.0f) {
      // With max 0.8, min 0.4 and lightness 0.5, a is 0.2: sum goes from 1.2 to 1.4 and spread
      // from 0.4 to 0.2, so the min rises to 0.6.
      const float a = lightness * hsl.spread;
      hsl.sum = a + hsl.sum;
      hsl.spread = a < 0.0f ? hsl.spread + a : hsl.spread - a;
    }

    const float factor = TableAt(state.saturationTableDeep, pos);
    // A factor of 256 keeps the spread. Unlike in the 8-bit kernel c has no limit, so base and
    // base + c may leave 0..1.
    const auto c = static_cast<float>(factor * (hsl.spread * (1.0 / 256.0)));
    const float base = (hsl.sum - c) * 0.5f;

    const FloatRgb rgb = ColorOfHueFloat(TargetHue(state.hueTableDeep, pos), base, c);
    out[i] = PixelFloat{p.alpha, rgb.red, rgb.green, rgb.blue};
  }
  return 0;
}

int32_t ColorizePixelsFloatScalar(void* context, int32_t /*x*/, int32_t /*y*/, PixelFloat* in,
                                  PixelFloat* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const ColorizeAmounts amounts = SanitizedColorizeAmounts(*run.state);
  const float amount = static_cast<float>(amounts.lightness) * 0.01f;
  const auto saturation = static_cast<float>(amounts.saturation / 50.0);
  const float hue = static_cast<float>(amounts.hue) / 360.0f;

  // Hue and saturation are constant over the run: only the chroma and the
  // base change from pixel to pixel.
  const float greenHue = NextThird(hue);
  const float blueHue = NextThird(greenHue);
  const float red = HueIntensity(hue);
  const float green = HueIntensity(greenHue);
  const float blue = HueIntensity(blueHue);

  for (uint32_t i = 0; i < run.count; ++i) {
    const PixelFloat p = in[i];
    const float mid =
        (std::max({p.red, p.green, p.blue}) + std::min({p.red, p.green, p.blue})) * 0.5f;
    const float l = ApplyLightnessStep(mid, amount);
    // For l within 0..1, m is the distance to the nearer end. An amount of 100 makes saturation 2,
    // so l = 0.75 gives c = 0.5, base = 0.5 and a top of 1.
    const float m = l > 0.5f ? static_cast<float>(1.0 - l) : l;
    const float c = m * saturation;
    const float base = (c == 1.0f ? 0.5f : l) - c * 0.5f;
    out[i] = PixelFloat{p.alpha, red * c + base, green * c + base, blue * c + base};
  }
  return 0;
}
