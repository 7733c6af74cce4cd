// The float kernels on SSE4.1, four pixels at a time. They reproduce the
// scalar kernels of kernels_float.cpp bit for bit: every step the scalar
// code takes in double precision is taken here in double lanes, every
// single-precision step in float lanes, with the same operands in the same
// order, and every comparison keeps its behaviour for NaN (the ordered
// comparisons are false for NaN, cmpneq is true).
#include <smmintrin.h>

#include <cmath>
#include <cstdint>

#include "engine/colorize_math.h"
#include "engine/cpu_dispatch.h"
#include "engine/float_kernel_setup.h"
#include "engine/kernel_blocks.h"
#include "engine/sse41_lanes.h"
#include "engine/table_math.h"

namespace {

inline __m128 Splat(float v) {
  return _mm_set1_ps(v);
}

// Four pixels as lanes, in their order.
struct LanesFloat {
  __m128 alpha, red, green, blue;
};

// Rows of four floats to columns: the pixels' channels to lanes and back.
inline LanesFloat Transpose(__m128 v0, __m128 v1, __m128 v2, __m128 v3) {
  const __m128 t0 = _mm_unpacklo_ps(v0, v1);
  const __m128 t1 = _mm_unpackhi_ps(v0, v1);
  const __m128 t2 = _mm_unpacklo_ps(v2, v3);
  const __m128 t3 = _mm_unpackhi_ps(v2, v3);
  return {_mm_movelh_ps(t0, t2), _mm_movehl_ps(t2, t0), _mm_movelh_ps(t1, t3),
          _mm_movehl_ps(t3, t1)};
}

inline LanesFloat Unpack(const PixelFloat* in) {
  const auto* f = reinterpret_cast<const float*>(in);
  return Transpose(_mm_loadu_ps(f), _mm_loadu_ps(f + 4), _mm_loadu_ps(f + 8), _mm_loadu_ps(f + 12));
}

inline void Pack(PixelFloat* out, const LanesFloat& p) {
  const LanesFloat t = Transpose(p.alpha, p.red, p.green, p.blue);
  auto* f = reinterpret_cast<float*>(out);
  _mm_storeu_ps(f, t.alpha);
  _mm_storeu_ps(f + 4, t.red);
  _mm_storeu_ps(f + 8, t.green);
  _mm_storeu_ps(f + 12, t.blue);
}

// Double-precision steps, two lanes at a time, rounded to single at the end.
template <typename Step>
inline __m128 InDouble(__m128 x, Step step) {
  const __m128 low = _mm_cvtpd_ps(step(_mm_cvtps_pd(x)));
  const __m128 high = _mm_cvtpd_ps(step(_mm_cvtps_pd(HighHalf(x))));
  return _mm_movelh_ps(low, high);
}

template <typename Step>
inline __m128 InDouble(__m128 x, __m128 y, Step step) {
  const __m128 low = _mm_cvtpd_ps(step(_mm_cvtps_pd(x), _mm_cvtps_pd(y)));
  const __m128 high = _mm_cvtpd_ps(step(_mm_cvtps_pd(HighHalf(x)), _mm_cvtps_pd(HighHalf(y))));
  return _mm_movelh_ps(low, high);
}

// The master-lightness step with amount a.
struct LightnessStep {
  float amount;
  __m128d scale, offset;  // (1 - a) and a above 0, (a + 1) and nothing otherwise
};

LightnessStep MakeLightnessStep(float amount) {
  if (amount > 0) return {amount, _mm_set1_pd(1.0 - amount), _mm_set1_pd(amount)};
  return {amount, _mm_set1_pd(amount + 1.0), _mm_setzero_pd()};
}

inline __m128 Apply(const LightnessStep& step, __m128 v) {
  if (step.amount > 0) {
    const __m128 moved =
        InDouble(v, [&](__m128d x) { return _mm_add_pd(_mm_mul_pd(step.scale, x), step.offset); });
    return Select(_mm_cmpgt_ps(v, Splat(1.0f)), v, moved);
  }
  const __m128 moved = InDouble(v, [&](__m128d x) { return _mm_mul_pd(step.scale, x); });
  return Select(_mm_cmplt_ps(v, Splat(0.0f)), v, moved);
}

struct HslFloat {
  __m128 hue, spread, sum;
};

// The cases of the scalar conversion in the same order. Per case the spread
// is hi - lo, the sum hi + lo and the ratio's numerator n - lo.
inline HslFloat HueOf(__m128 r, __m128 g, __m128 b) {
  const __m128 gb = _mm_cmpge_ps(g, b), rb = _mm_cmpge_ps(r, b), rg = _mm_cmpge_ps(r, g);
  const __m128 first = _mm_and_ps(gb, rb);                        // max red or green, min blue
  const __m128 redMax = _mm_and_ps(first, rg);                    // max red, min blue
  const __m128 fourth = _mm_andnot_ps(gb, _mm_and_ps(rg, rb));    // max red, min green
  const __m128 fifth = _mm_andnot_ps(gb, _mm_andnot_ps(rb, rg));  // max blue, min green

  // hi: red in cases 1 and 4, green in 2 and 3, blue in 5 and 6.
  const __m128 hi = Select(_mm_or_ps(redMax, fourth), r, Select(gb, g, b));
  // lo: blue in 1 and 2, red in 3 and 6, green in 4 and 5.
  const __m128 lo = Select(first, b, Select(_mm_or_ps(fourth, fifth), g, r));
  // n: green in 1 and 6, red in 2 and 5, blue in 3 and 4.
  const __m128 secondOrFifth = _mm_or_ps(_mm_andnot_ps(rg, first), fifth);
  const __m128 thirdOrFourth = _mm_or_ps(_mm_andnot_ps(rb, gb), fourth);
  const __m128 n = Select(secondOrFifth, r, Select(thirdOrFourth, b, g));

  const __m128 d = _mm_sub_ps(hi, lo);
  const __m128 sum = _mm_add_ps(hi, lo);
  const __m128 num = _mm_sub_ps(n, lo);
  __m128 x = InDouble(num, d, [](__m128d a, __m128d b) {
    return _mm_div_pd(_mm_mul_pd(a, _mm_set1_pd(1.0 / 6.0)), b);
  });
  x = _mm_andnot_ps(_mm_cmpeq_ps(d, Splat(0.0f)), x);

  // Case 1 keeps x; 3 and 5 add their third, 2, 4 and 6 subtract from it.
  const __m128 third = Select(gb, Splat(OneThird), Select(fourth, Splat(1.0f), Splat(TwoThirds)));
  const __m128 adds = _mm_or_ps(_mm_andnot_ps(rb, gb), fifth);
  __m128 hue = Select(adds, _mm_add_ps(x, third), _mm_sub_ps(third, x));
  hue = Select(redMax, x, hue);
  hue = _mm_andnot_ps(_mm_and_ps(fourth, _mm_cmpeq_ps(x, Splat(0.0f))), hue);
  return {hue, d, sum};
}

// Table position of the hue: NaN is entry 0 with a NaN fraction, anything
// else is held within 0..1536.
struct PositionFloat {
  __m128i ix, next;  // next = ix + 1, held at the last entry
  __m128 frac;
};

inline PositionFloat PositionOf(__m128 hue) {
  const __m128 p = _mm_mul_ps(hue, Splat(1536.0f));
  const __m128 nan = _mm_cmpunord_ps(p, p);
  __m128 held = Select(_mm_cmplt_ps(p, Splat(0.0f)), Splat(0.0f), p);
  held = Select(_mm_cmplt_ps(Splat(1536.0f), held), Splat(1536.0f), held);
  const __m128i ix = _mm_andnot_si128(_mm_castps_si128(nan), _mm_cvttps_epi32(held));
  const __m128 frac = Select(nan, p, _mm_sub_ps(held, _mm_cvtepi32_ps(ix)));
  const __m128i next = _mm_min_epi32(_mm_add_epi32(ix, Splat(1)), Splat(HueTableSize - 1));
  return {ix, next, frac};
}

// The interpolation of the scalar kernel; with frac = 0 it gives the entry
// itself (t0 + (t1 - t0) * 0 is t0 for every integer-valued t0).
inline __m128 TableAt(const int32_t* table, const PositionFloat& pos) {
  const __m128 t0 = _mm_cvtepi32_ps(Lookup(table, pos.ix));
  const __m128 t1 = _mm_cvtepi32_ps(Lookup(table, pos.next));
  return _mm_add_ps(t0, _mm_mul_ps(_mm_sub_ps(t1, t0), pos.frac));
}

inline __m128 TargetHue(const int32_t* table, const PositionFloat& pos) {
  const __m128 exact = _mm_cvtepi32_ps(Lookup(table, pos.ix));
  __m128 th = exact;
  __m128 delta = _mm_sub_ps(_mm_cvtepi32_ps(Lookup(table, pos.next)), th);
  const __m128 forward = _mm_cmpgt_ps(delta, Splat(18432.0f));
  const __m128 backward = _mm_andnot_ps(forward, _mm_cmplt_ps(delta, Splat(-18432.0f)));
  th = Select(forward, _mm_add_ps(th, Splat(24576.0f)), th);
  delta = Select(forward, _mm_add_ps(delta, Splat(-24576.0f)), delta);
  delta = Select(backward, _mm_add_ps(delta, Splat(24576.0f)), delta);
  th = _mm_add_ps(th, _mm_mul_ps(delta, pos.frac));
  th = Select(_mm_cmplt_ps(th, Splat(0.0f)), _mm_add_ps(th, Splat(24576.0f)), th);
  th = Select(_mm_cmpgt_ps(th, Splat(24576.0f)), _mm_add_ps(th, Splat(-24576.0f)), th);
  th = Select(_mm_cmpneq_ps(pos.frac, Splat(0.0f)), th, exact);
  return InDouble(th, [](__m128d x) { return _mm_mul_pd(x, _mm_set1_pd(1.0 / 24576.0)); });
}

struct RgbFloat {
  __m128 red, green, blue;
};

inline RgbFloat ColorOfHue(const SixthStarts& starts, __m128 t, __m128 base, __m128 c) {
  __m128 m[5];
  for (int k = 0; k < 5; ++k) m[k] = _mm_cmpge_ps(t, Splat(starts.start[k]));
  const __m128 top = _mm_add_ps(base, c);

  __m128 x = t;
  x = Select(m[0], _mm_sub_ps(Splat(OneThird), t), x);
  x = Select(m[1], _mm_sub_ps(t, Splat(OneThird)), x);
  x = Select(m[2], _mm_sub_ps(Splat(TwoThirds), t), x);
  x = Select(m[3], _mm_sub_ps(t, Splat(TwoThirds)), x);
  x = Select(m[4], _mm_sub_ps(Splat(1.0f), t), x);
  const __m128 ramp = InDouble(_mm_mul_ps(x, c), base, [](__m128d xc, __m128d b) {
    return _mm_add_pd(_mm_mul_pd(xc, _mm_set1_pd(6.0)), b);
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
  const __m128 lightness =
      _mm_mul_ps(TableAt(state.lightnessTableDeep, pos), Splat(1.0f / 8192.0f));
  const __m128 a = _mm_mul_ps(lightness, hsl.spread);
  const __m128 apply = _mm_cmpneq_ps(lightness, Splat(0.0f));
  hsl.sum = Select(apply, _mm_add_ps(a, hsl.sum), hsl.sum);
  const __m128 spread =
      Select(_mm_cmplt_ps(a, Splat(0.0f)), _mm_add_ps(hsl.spread, a), _mm_sub_ps(hsl.spread, a));
  hsl.spread = Select(apply, spread, hsl.spread);

  const __m128 factor = TableAt(state.saturationTableDeep, pos);
  const __m128 c = InDouble(factor, hsl.spread, [](__m128d f, __m128d d) {
    return _mm_mul_pd(f, _mm_mul_pd(d, _mm_set1_pd(1.0 / 256.0)));
  });
  const __m128 base = _mm_mul_ps(_mm_sub_ps(hsl.sum, c), Splat(0.5f));

  const RgbFloat rgb = ColorOfHue(starts, TargetHue(state.hueTableDeep, pos), base, c);
  Pack(out, {p.alpha, rgb.red, rgb.green, rgb.blue});
}

}  // namespace

int32_t AdjustPixelsFloatSse41(void* context, int32_t /*x*/, int32_t /*y*/, PixelFloat* in,
                               PixelFloat* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  const LightnessStep step =
      MakeLightnessStep(static_cast<float>(ClampPercent(state.master.lightness)) * 0.01f);
  static const SixthStarts starts = FindSixthStarts();
  RunInBlocks<4>(in, out, run.count, [&](const PixelFloat* blockIn, PixelFloat* blockOut) {
    AdjustBlockFloat(state, step, starts, blockIn, blockOut);
  });
  return 0;
}

int32_t ColorizePixelsFloatSse41(void* context, int32_t /*x*/, int32_t /*y*/, PixelFloat* in,
                                 PixelFloat* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const ColorizeAmounts amounts = SanitizedColorizeAmounts(*run.state);
  const LightnessStep step = MakeLightnessStep(static_cast<float>(amounts.lightness) * 0.01f);
  const __m128 saturation = Splat(static_cast<float>(amounts.saturation / 50.0));
  const float hue = static_cast<float>(amounts.hue) / 360.0f;
  const float greenHue = NextThird(hue);
  const __m128 red = Splat(HueIntensity(hue));
  const __m128 green = Splat(HueIntensity(greenHue));
  const __m128 blue = Splat(HueIntensity(NextThird(greenHue)));

  RunInBlocks<4>(in, out, run.count, [&](const PixelFloat* blockIn, PixelFloat* blockOut) {
    const LanesFloat p = Unpack(blockIn);
    // max and min as the scalar kernel takes them: a later channel replaces
    // the running one only when it compares greater (or less).
    const __m128 mx = _mm_max_ps(p.blue, _mm_max_ps(p.green, p.red));
    const __m128 mn = _mm_min_ps(p.blue, _mm_min_ps(p.green, p.red));
    const __m128 l = Apply(step, _mm_mul_ps(_mm_add_ps(mx, mn), Splat(0.5f)));
    const __m128 flipped = InDouble(l, [](__m128d x) { return _mm_sub_pd(_mm_set1_pd(1.0), x); });
    const __m128 m = Select(_mm_cmpgt_ps(l, Splat(0.5f)), flipped, l);
    const __m128 c = _mm_mul_ps(m, saturation);
    const __m128 lightness = Select(_mm_cmpeq_ps(c, Splat(1.0f)), Splat(0.5f), l);
    const __m128 base = _mm_sub_ps(lightness, _mm_mul_ps(c, Splat(0.5f)));
    Pack(blockOut, {p.alpha, _mm_add_ps(_mm_mul_ps(red, c), base),
                    _mm_add_ps(_mm_mul_ps(green, c), base), _mm_add_ps(_mm_mul_ps(blue, c), base)});
  });
  return 0;
}
