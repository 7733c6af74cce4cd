// Hue, spread and sum of a float pixel and the way back, in the precision
// each step is defined with: every operation on float operands stays single
// precision, every operation written with a double operand is double
// precision rounded to single where it is stored.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

struct FloatHsl {
  float hue;  // turns, 0..1
  float spread;
  float sum;
};

struct FloatRgb {
  float red, green, blue;
};

constexpr float OneThirdF = 1.0f / 3.0f;   // 0.33333334
constexpr float TwoThirdsF = 2.0f / 3.0f;  // 0.6666667

// The lightness step with amount a (-1..1): toward white above 0, toward
// black otherwise; values already beyond the target are left alone.
inline float ApplyLightnessStep(float v, float a) {
  if (a > 0) {
    if (!(v > 1.0f)) v = static_cast<float>((1.0 - a) * v + a);
  } else {
    if (!(v < 0.0f)) v = static_cast<float>((a + 1.0) * v);
  }
  return v;
}

// (num / 6) / d; 0 when the spread is 0 (a NaN spread is not 0).
inline float SixthRatio(float num, float d) {
  if (d == 0.0f) return 0.0f;
  return static_cast<float>(num * (1.0 / 6.0) / d);
}

// Every comparison is false for a NaN channel, so the branch taken for NaN
// input is fixed by this order.
inline FloatHsl HueOfFloat(float r, float g, float b) {
  if (g >= b) {
    if (r >= b) {
      if (r >= g) {  // max red, min blue
        const float d = r - b;
        return {SixthRatio(g - b, d), d, r + b};
      }
      const float d = g - b;  // max green, min blue
      return {OneThirdF - SixthRatio(r - b, d), d, g + b};
    }
    const float d = g - r;  // max green, min red
    return {SixthRatio(b - r, d) + OneThirdF, d, g + r};
  }
  if (r >= g) {
    if (r >= b) {  // max red, min green
      const float d = r - g;
      const float x = SixthRatio(b - g, d);
      return {x == 0.0f ? 0.0f : 1.0f - x, d, r + g};
    }
    const float d = b - g;  // max blue, min green
    return {SixthRatio(r - g, d) + TwoThirdsF, d, b + g};
  }
  const float d = b - r;  // max blue, min red
  return {TwoThirdsF - SixthRatio(g - r, d), d, b + r};
}

// The colour at hue t (turns) with chroma c over base. The row is the
// integer part of t*6, found by comparison so that NaN and infinite hues
// need no conversion to an integer: NaN and anything below 1 take the first.
inline FloatRgb ColorOfHueFloat(float t, float base, float c) {
  const float top = base + c;
  auto ramp = [&](float x) { return static_cast<float>(static_cast<double>(x * c) * 6.0 + base); };
  const double sixths = t * 6.0;
  if (!(sixths >= 1.0)) return {top, ramp(t), base};
  if (sixths < 2.0) return {ramp(OneThirdF - t), top, base};
  if (sixths < 3.0) return {base, top, ramp(t - OneThirdF)};
  if (sixths < 4.0) return {base, ramp(TwoThirdsF - t), top};
  if (sixths < 5.0) return {ramp(t - TwoThirdsF), base, top};
  return {top, base, ramp(1.0f - t)};
}

// A position on the deep hue-indexed tables: entry ix, and frac of the way
// to entry ix + 1.
struct TablePosition {
  int32_t ix;
  float frac;
};

// Hues within 0..1 give positions 0..1536. A NaN hue is position 0 with a NaN
// fraction; any other position beyond the table is held at its ends, so that
// ix and ix + 1 never leave the table.
inline TablePosition PositionOf(float hue) {
  const float p = hue * 1536.0f;
  if (std::isnan(p)) return {0, p};
  const float held = std::clamp(p, 0.0f, 1536.0f);
  const auto ix = static_cast<int32_t>(held);
  return {ix, held - static_cast<float>(ix)};
}
