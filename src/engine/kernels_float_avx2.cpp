// The float kernels on AVX2, eight pixels at a time. They reproduce the
// scalar kernels of kernels_float.cpp bit for bit: every step the scalar
// code takes in double precision is taken here in double lanes, every
// single-precision step in float lanes, with the same operands in the same
// order, and every comparison keeps its behaviour for NaN.
#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "engine/avx2_lanes.h"
#include "engine/colorize_math.h"
#include "engine/cpu_dispatch.h"
#include "engine/float_kernel_setup.h"
#include "engine/kernel_blocks.h"
#include "engine/table_math.h"

namespace {

inline __m256 Splat(float v) {
  return _mm256_set1_ps(v);
}

// Eight pixels as lanes, in their order.
struct LanesFloat {
  __m256 alpha, red, green, blue;
};

inline LanesFloat Transpose(__m256 v0, __m256 v1, __m256 v2, __m256 v3) {
  const __m256 t0 = _mm256_unpacklo_ps(v0, v1);
  const __m256 t1 = _mm256_unpackhi_ps(v0, v1);
  const __m256 t2 = _mm256_unpacklo_ps(v2, v3);
  const __m256 t3 = _mm256_unpackhi_ps(v2, v3);
  return {_mm256_shuffle_ps(t0, t2, 0x44), _mm256_shuffle_ps(t0, t2, 0xee),
          _mm256_shuffle_ps(t1, t3, 0x44), _mm256_shuffle_ps(t1, t3, 0xee)};
}

inline LanesFloat Unpack(const PixelFloat* in) {
  const auto* f = reinterpret_cast<const float*>(in);
  // Pixels 0 and 4, 1 and 5, 2 and 6, 3 and 7 share a register.
  const __m256 v0 = _mm256_loadu2_m128(f + 16, f);
  const __m256 v1 = _mm256_loadu2_m128(f + 20, f + 4);
  const __m256 v2 = _mm256_loadu2_m128(f + 24, f + 8);
  const __m256 v3 = _mm256_loadu2_m128(f + 28, f + 12);
  return Transpose(v0, v1, v2, v3);
}

inline void Pack(PixelFloat* out, const LanesFloat& p) {
  const LanesFloat t = Transpose(p.alpha, p.red, p.green, p.blue);
  auto* f = reinterpret_cast<float*>(out);
  _mm256_storeu2_m128(f + 16, f, t.alpha);
  _mm256_storeu2_m128(f + 20, f + 4, t.red);
  _mm256_storeu2_m128(f + 24, f + 8, t.green);
  _mm256_storeu2_m128(f + 28, f + 12, t.blue);
}

// Double-precision steps, four lanes at a time, rounded to single at the end.
template <typename Step>
inline __m256 InDouble(__m256 x, Step step) {
  const __m128 low = _mm256_cvtpd_ps(step(_mm256_cvtps_pd(_mm256_castps256_ps128(x))));
  const __m128 high = _mm256_cvtpd_ps(step(_mm256_cvtps_pd(_mm256_extractf128_ps(x, 1))));
  return _mm256_set_m128(high, low);
}

template <typename Step>
inline __m256 InDouble(__m256 x, __m256 y, Step step) {
  const __m128 low = _mm256_cvtpd_ps(
      step(_mm256_cvtps_pd(_mm256_castps256_ps128(x)), _mm256_cvtps_pd(_mm256_castps256_ps128(y))));
  const __m128 high = _mm256_cvtpd_ps(step(_mm256_cvtps_pd(_mm256_extractf128_ps(x, 1)),
                                           _mm256_cvtps_pd(_mm256_extractf128_ps(y, 1))));
  return _mm256_set_m128(high, low);
}

// The master-lightness step with amount a.
struct LightnessStep {
  float amount;
  __m256d scale, offset;  // (1 - a) and a above 0, (a + 1) and nothing otherwise
};

LightnessStep MakeLightnessStep(float amount) {
  if (amount > 0) return {amount, _mm256_set1_pd(1.0 - amount), _mm256_set1_pd(amount)};
  return {amount, _mm256_set1_pd(amount + 1.0), _mm256_setzero_pd()};
}

inline __m256 Apply(const LightnessStep& step, __m256 v) {
  if (step.amount > 0) {
    const __m256 moved = InDouble(
        v, [&](__m256d x) { return _mm256_add_pd(_mm256_mul_pd(step.scale, x), step.offset); });
    return Select(_mm256_cmp_ps(v, Splat(1.0f), _CMP_GT_OQ), v, moved);
  }
  const __m256 moved = InDouble(v, [&](__m256d x) { return _mm256_mul_pd(step.scale, x); });
  return Select(_mm256_cmp_ps(v, Splat(0.0f), _CMP_LT_OQ), v, moved);
}

inline __m256 GreaterEqual(__m256 a, __m256 b) {
  return _mm256_cmp_ps(a, b, _CMP_GE_OQ);
}

struct HslFloat {
  __m256 hue, spread, sum;
};

// The cases of the scalar conversion in the same order. Per case the spread
// is hi - lo, the sum hi + lo and the ratio's numerator n - lo.
inline HslFloat HueOf(__m256 r, __m256 g, __m256 b) {
  const __m256 gb = GreaterEqual(g, b), rb = GreaterEqual(r, b), rg = GreaterEqual(r, g);
  const __m256 first = _mm256_and_ps(gb, rb);                         // max red or green, min blue
  const __m256 redMax = _mm256_and_ps(first, rg);                     // max red, min blue
  const __m256 fourth = _mm256_andnot_ps(gb, _mm256_and_ps(rg, rb));  // max red, min green
  const __m256 fifth = _mm256_andnot_ps(gb, _mm256_andnot_ps(rb, rg));  // max blue, min green

  // hi: red in cases 1 and 4, green in 2 and 3, blue in 5 and 6.
  const __m256 hi = Select(_mm256_or_ps(redMax, fourth), r, Select(gb, g, b));
  // lo: blue in 1 and 2, red in 3 and 6, green in 4 and 5.
  const __m256 lo = Select(first, b, Select(_mm256_or_ps(fourth, fifth), g, r));
  // n: green in 1 and 6, red in 2 and 5, blue in 3 and 4.
  const __m256 secondOrFifth = _mm256_or_ps(_mm256_andnot_ps(rg, first), fifth);
  const __m256 thirdOrFourth = _mm256_or_ps(_mm256_andnot_ps(rb, gb), fourth);
  const __m256 n = Select(secondOrFifth, r, Select(thirdOrFourth, b, g));

  const __m256 d = _mm256_sub_ps(hi, lo);
  const __m256 sum = _mm256_add_ps(hi, lo);
  const __m256 num = _mm256_sub_ps(n, lo);
  __m256 x = InDouble(num, d, [](__m256d a, __m256d b) {
    return _mm256_div_pd(_mm256_mul_pd(a, _mm256_set1_pd(1.0 / 6.0)), b);
  });
  x = _mm256_andnot_ps(_mm256_cmp_ps(d, Splat(0.0f), _CMP_EQ_OQ), x);

  // Case 1 keeps x; 3 and 5 add their third, 2, 4 and 6 subtract from it.
  const __m256 third = Select(gb, Splat(OneThird), Select(fourth, Splat(1.0f), Splat(TwoThirds)));
  const __m256 adds = _mm256_or_ps(_mm256_andnot_ps(rb, gb), fifth);
  __m256 hue = Select(adds, _mm256_add_ps(x, third), _mm256_sub_ps(third, x));
  hue = Select(redMax, x, hue);
  hue = _mm256_andnot_ps(_mm256_and_ps(fourth, _mm256_cmp_ps(x, Splat(0.0f), _CMP_EQ_OQ)), hue);
  return {hue, d, sum};
}

// Table position of the hue: NaN is entry 0 with a NaN fraction, anything
// else is held within 0..1536.
struct PositionFloat {
  __m256i ix, next;  // next = ix + 1, held at the last entry
  __m256 frac;
};

inline PositionFloat PositionOf(__m256 hue) {
  const __m256 p = _mm256_mul_ps(hue, Splat(1536.0f));
  const __m256 nan = _mm256_cmp_ps(p, p, _CMP_UNORD_Q);
  __m256 held = Select(_mm256_cmp_ps(p, Splat(0.0f), _CMP_LT_OQ), Splat(0.0f), p);
  held = Select(_mm256_cmp_ps(Splat(1536.0f), held, _CMP_LT_OQ), Splat(1536.0f), held);
  const __m256i ix = _mm256_andnot_si256(_mm256_castps_si256(nan), _mm256_cvttps_epi32(held));
  const __m256 frac = Select(nan, p, _mm256_sub_ps(held, _mm256_cvtepi32_ps(ix)));
  const __m256i next = _mm256_min_epi32(_mm256_add_epi32(ix, Splat(1)), Splat(HueTableSize - 1));
  return {ix, next, frac};
}

// The interpolation of the scalar kernel; with frac = 0 it gives the entry
// itself (t0 + (t1 - t0) * 0 is t0 for every integer-valued t0).
inline __m256 TableAt(const int32_t* table, const PositionFloat& pos) {
  const __m256 t0 = _mm256_cvtepi32_ps(Lookup(table, pos.ix));
  const __m256 t1 = _mm256_cvtepi32_ps(Lookup(table, pos.next));
  return _mm256_add_ps(t0, _mm256_mul_ps(_mm256_sub_ps(t1, t0), pos.frac));
}

inline __m256 TargetHue(const int32_t* table, const PositionFloat& pos) {
  const __m256 exact = _mm256_cvtepi32_ps(Lookup(table, pos.ix));
  __m256 th = exact;
  __m256 delta = _mm256_sub_ps(_mm256_cvtepi32_ps(Lookup(table, pos.next)), th);
  const __m256 forward = _mm256_cmp_ps(delta, Splat(18432.0f), _CMP_GT_OQ);
  const __m256 backward =
      _mm256_andnot_ps(forward, _mm256_cmp_ps(delta, Splat(-18432.0f), _CMP_LT_OQ));
  th = Select(forward, _mm256_add_ps(th, Splat(24576.0f)), th);
  delta = Select(forward, _mm256_add_ps(delta, Splat(-24576.0f)), delta);
  delta = Select(backward, _mm256_add_ps(delta, Splat(24576.0f)), delta);
  th = _mm256_add_ps(th, _mm256_mul_ps(delta, pos.frac));
  th = Select(_mm256_cmp_ps(th, Splat(0.0f), _CMP_LT_OQ), _mm256_add_ps(th, Splat(24576.0f)), th);
  th = Select(_mm256_cmp_ps(th, Splat(24576.0f), _CMP_GT_OQ), _mm256_add_ps(th, Splat(-24576.0f)),
              th);
  th = Select(_mm256_cmp_ps(pos.frac, Splat(0.0f), _CMP_NEQ_UQ), th, exact);
  return InDouble(th, [](__m256d x) { return _mm256_mul_pd(x, _mm256_set1_pd(1.0 / 24576.0)); });
}

struct RgbFloat {
  __m256 red, green, blue;
};

inline RgbFloat ColorOfHue(const SixthStarts& starts, __m256 t, __m256 base, __m256 c) {
  __m256 m[5];
  for (int k = 0; k < 5; ++k) m[k] = GreaterEqual(t, Splat(starts.start[k]));
  const __m256 top = _mm256_add_ps(base, c);

  __m256 x = t;
  x = Select(m[0], _mm256_sub_ps(Splat(OneThird), t), x);
  x = Select(m[1], _mm256_sub_ps(t, Splat(OneThird)), x);
  x = Select(m[2], _mm256_sub_ps(Splat(TwoThirds), t), x);
  x = Select(m[3], _mm256_sub_ps(t, Splat(TwoThirds)), x);
  x = Select(m[4], _mm256_sub_ps(Splat(1.0f), t), x);
  const __m256 ramp = InDouble(_mm256_mul_ps(x, c), base, [](__m256d xc, __m256d b) {
    return _mm256_add_pd(_mm256_mul_pd(xc, _mm256_set1_pd(6.0)), b);
  });

  const auto [red, green, blue] = ChannelsBySixth(m, base, top, ramp);
  return {red, green, blue};
}

void AdjustBlockFloat(const AdjustState& state, const LightnessStep& step,
                      const SixthStarts& starts, const PixelFloat* in, PixelFloat* out) {
  const LanesFloat p = Unpack(in);
  HslFloat hsl = HueOf(Apply(step, p.red), Apply(step, p.green), Apply(step, p.blue));
  const PositionFloat pos = PositionOf(hsl.hue);

  // A multiplication by 2^-13 rounds the same in single precision as in
  // double precision rounded to single.
  const __m256 lightness =
      _mm256_mul_ps(TableAt(state.lightnessTableDeep, pos), Splat(1.0f / 8192.0f));
  const __m256 a = _mm256_mul_ps(lightness, hsl.spread);
  const __m256 apply = _mm256_cmp_ps(lightness, Splat(0.0f), _CMP_NEQ_UQ);
  hsl.sum = Select(apply, _mm256_add_ps(a, hsl.sum), hsl.sum);
  const __m256 spread = Select(_mm256_cmp_ps(a, Splat(0.0f), _CMP_LT_OQ),
                               _mm256_add_ps(hsl.spread, a), _mm256_sub_ps(hsl.spread, a));
  hsl.spread = Select(apply, spread, hsl.spread);

  const __m256 factor = TableAt(state.saturationTableDeep, pos);
  const __m256 c = InDouble(factor, hsl.spread, [](__m256d f, __m256d d) {
    return _mm256_mul_pd(f, _mm256_mul_pd(d, _mm256_set1_pd(1.0 / 256.0)));
  });
  const __m256 base = _mm256_mul_ps(_mm256_sub_ps(hsl.sum, c), Splat(0.5f));

  const RgbFloat rgb = ColorOfHue(starts, TargetHue(state.hueTableDeep, pos), base, c);
  Pack(out, {p.alpha, rgb.red, rgb.green, rgb.blue});
}

}  // namespace

int32_t AdjustPixelsFloatAvx2(void* context, int32_t /*x*/, int32_t /*y*/, PixelFloat* in,
                              PixelFloat* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  const LightnessStep step =
      MakeLightnessStep(static_cast<float>(ClampPercent(state.master.lightness)) * 0.01f);
  static const SixthStarts starts = FindSixthStarts();
  RunInBlocks<8>(in, out, run.count, [&](const PixelFloat* blockIn, PixelFloat* blockOut) {
    AdjustBlockFloat(state, step, starts, blockIn, blockOut);
  });
  return 0;
}

int32_t ColorizePixelsFloatAvx2(void* context, int32_t /*x*/, int32_t /*y*/, PixelFloat* in,
                                PixelFloat* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const ColorizeAmounts amounts = SanitizedColorizeAmounts(*run.state);
  const LightnessStep step = MakeLightnessStep(static_cast<float>(amounts.lightness) * 0.01f);
  const __m256 saturation = Splat(static_cast<float>(amounts.saturation / 50.0));
  const float hue = static_cast<float>(amounts.hue) / 360.0f;
  const float greenHue = NextThird(hue);
  const __m256 red = Splat(HueIntensity(hue));
  const __m256 green = Splat(HueIntensity(greenHue));
  const __m256 blue = Splat(HueIntensity(NextThird(greenHue)));

  RunInBlocks<8>(in, out, run.count, [&](const PixelFloat* blockIn, PixelFloat* blockOut) {
    const LanesFloat p = Unpack(blockIn);
    // max and min as the scalar kernel takes them: a later channel replaces
    // the running one only when it compares greater (or less).
    const __m256 mx = _mm256_max_ps(p.blue, _mm256_max_ps(p.green, p.red));
    const __m256 mn = _mm256_min_ps(p.blue, _mm256_min_ps(p.green, p.red));
    const __m256 l = Apply(step, _mm256_mul_ps(_mm256_add_ps(mx, mn), Splat(0.5f)));
    const __m256 flipped =
        InDouble(l, [](__m256d x) { return _mm256_sub_pd(_mm256_set1_pd(1.0), x); });
    const __m256 m = Select(_mm256_cmp_ps(l, Splat(0.5f), _CMP_GT_OQ), flipped, l);
    const __m256 c = _mm256_mul_ps(m, saturation);
    const __m256 lightness = Select(_mm256_cmp_ps(c, Splat(1.0f), _CMP_EQ_OQ), Splat(0.5f), l);
    const __m256 base = _mm256_sub_ps(lightness, _mm256_mul_ps(c, Splat(0.5f)));
    Pack(blockOut, {p.alpha, _mm256_add_ps(_mm256_mul_ps(red, c), base),
                    _mm256_add_ps(_mm256_mul_ps(green, c), base),
                    _mm256_add_ps(_mm256_mul_ps(blue, c), base)});
  });
  return 0;
}
