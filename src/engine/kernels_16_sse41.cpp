// The 16-bit kernels on SSE4.1, four pixels at a time in 32-bit lanes. They
// reproduce the scalar kernels of kernels_16.cpp bit for bit. The hue
// ratio's integer division is a double-precision division, which is exact
// here: every dividend is below 2^28 and every divisor 1..32768, so the
// quotient is never within rounding distance of the next integer (checked
// for every pair by scripts/check_hue_ratio.cpp).
#include <smmintrin.h>

#include <cstdint>

#include "engine/cpu_dispatch.h"
#include "engine/integer_hue_sse41.h"
#include "engine/kernel_blocks.h"
#include "engine/sse41_lanes.h"

namespace {

// trunc((4096 * x + d / 2) / d), with 0 for d = 0 (where x is 0 too); two
// lanes at a time in double precision.
inline __m128i HueRatio16(__m128i x, __m128i d) {
  const __m128i numerator = _mm_add_epi32(_mm_slli_epi32(x, 12), _mm_srli_epi32(d, 1));
  const __m128i divisor = _mm_max_epi32(d, Splat(1));
  const __m128i low =
      _mm_cvttpd_epi32(_mm_div_pd(_mm_cvtepi32_pd(numerator), _mm_cvtepi32_pd(divisor)));
  const __m128i high = _mm_cvttpd_epi32(
      _mm_div_pd(_mm_cvtepi32_pd(HighHalf(numerator)), _mm_cvtepi32_pd(HighHalf(divisor))));
  return _mm_unpacklo_epi64(low, high);
}

struct Lanes16 {
  __m128i alpha, red, green, blue;
};

inline Lanes16 Unpack(const Pixel16* in) {
  const __m128 first = _mm_loadu_ps(reinterpret_cast<const float*>(in));
  const __m128 second = _mm_loadu_ps(reinterpret_cast<const float*>(in + 2));
  // Low words hold alpha and red, high words green and blue.
  const __m128i low = _mm_castps_si128(_mm_shuffle_ps(first, second, 0x88));
  const __m128i high = _mm_castps_si128(_mm_shuffle_ps(first, second, 0xdd));
  const __m128i mask = Splat(0xffff);
  return {_mm_and_si128(low, mask), _mm_srli_epi32(low, 16), _mm_and_si128(high, mask),
          _mm_srli_epi32(high, 16)};
}

// Keeps the low 16 bits of each colour channel.
inline void Pack(Pixel16* out, __m128i alpha, __m128i red, __m128i green, __m128i blue) {
  const __m128i mask = Splat(0xffff);
  const __m128i low = _mm_or_si128(alpha, _mm_slli_epi32(red, 16));
  const __m128i high = _mm_or_si128(_mm_and_si128(green, mask), _mm_slli_epi32(blue, 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(low, high));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2), _mm_unpackhi_epi32(low, high));
}

// Channels above full intensity count as full intensity, as in the scalar
// kernels.
inline __m128i Channel16(__m128i v) {
  return _mm_min_epi32(v, Splat(DeepFullScale));
}

// Where v (0..32768) falls on a 4097-entry curve: the entry below and the
// weights (8 - f) and f of it and the next one, as 16-bit halves. v = 32768
// is entry 4095 with all the weight on 4096, so nothing past the table is
// read.
struct CurvePosition {
  __m128i index, weights;
};

inline CurvePosition CurvePositionOf(__m128i v) {
  const __m128i i = _mm_min_epi32(_mm_srli_epi32(v, 3), Splat(DeepCurveSize - 2));
  const __m128i f = _mm_sub_epi32(v, _mm_slli_epi32(i, 3));
  return {i, _mm_or_si128(_mm_sub_epi32(Splat(8), f), _mm_slli_epi32(f, 16))};
}

// T[i] + (((T[i+1] - T[i]) f + 4) >> 3) as (T[i] (8 - f) + T[i+1] f + 4) >> 3,
// one multiply-add of the pair. The entries are taken less 32768 so that
// every 16-bit value fits the signed multiply; 8 * 32768 puts it back.
inline __m128i Interpolate(__m128i pair, __m128i weights) {
  const __m128i centred = _mm_xor_si128(pair, Splat(static_cast<int32_t>(0x80008000u)));
  const __m128i sum = _mm_madd_epi16(centred, weights);
  return _mm_srai_epi32(_mm_add_epi32(sum, Splat(8 * 32768 + 4)), 3);
}

// A 4097-entry table on the 0..32768 scale at v, interpolated between
// entries.
inline __m128i CurveAt(const uint16_t* curve, __m128i v) {
  const CurvePosition at = CurvePositionOf(v);
  return Interpolate(LookupPairs(curve, at.index), at.weights);
}

// A hue-indexed deep table at (ix, fr); with fr = 0 the formula gives the
// entry itself.
inline __m128i HueTableAt(const int32_t* table, __m128i ix, __m128i fr) {
  const EntryPairs entries = LookupPairs(table, ix);
  const __m128i step = _mm_sub_epi32(entries.next, entries.first);
  return _mm_add_epi32(entries.first,
                       _mm_srai_epi32(_mm_add_epi32(_mm_mullo_epi32(step, fr), Splat(8)), 4));
}

inline __m128i SignedLow16(__m128i v) {
  return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
}

// The target hue, interpolated the short way round when fr is not 0.
inline __m128i TargetHue(const int32_t* table, __m128i ix, __m128i fr) {
  const EntryPairs entries = LookupPairs(table, ix);
  const __m128i exact = entries.first;
  __m128i t0 = exact;
  __m128i delta = _mm_sub_epi32(entries.next, t0);
  const __m128i forward = _mm_and_si128(Greater(delta, Splat(18432)), Splat(HueStepsDeep));
  const __m128i backward = _mm_and_si128(Greater(Splat(-18432), delta), Splat(HueStepsDeep));
  t0 = _mm_add_epi32(t0, forward);
  delta = _mm_add_epi32(_mm_sub_epi32(delta, forward), backward);
  __m128i th =
      _mm_add_epi32(_mm_srai_epi32(_mm_add_epi32(_mm_mullo_epi32(fr, delta), Splat(8)), 4), t0);
  th = _mm_add_epi32(th, _mm_and_si128(Greater(Splat(0), th), Splat(HueStepsDeep)));
  th = _mm_sub_epi32(th, _mm_and_si128(Greater(th, Splat(HueStepsDeep)), Splat(HueStepsDeep)));
  return Select(_mm_cmpeq_epi32(fr, Splat(0)), exact, th);
}

inline __m128i Scale16(__m128i v, __m128i c) {
  return DivideTruncPow2<12>(_mm_add_epi32(_mm_mullo_epi32(v, c), Splat(2048)));
}

void AdjustBlock16(const AdjustState& state, bool identityCurve, const Pixel16* in, Pixel16* out) {
  const Lanes16 p = Unpack(in);
  __m128i r = Channel16(p.red), g = Channel16(p.green), b = Channel16(p.blue);
  if (!identityCurve) {
    r = CurveAt(state.lightnessCurveDeep, r);
    g = CurveAt(state.lightnessCurveDeep, g);
    b = CurveAt(state.lightnessCurveDeep, b);
  }

  const IntegerHslLanes hsl = HueOfLanes<4096>(r, g, b, HueRatio16);
  const __m128i h = hsl.hue;
  __m128i d = hsl.spread, sum = hsl.sum;

  const __m128i ix = _mm_srai_epi32(h, 4);
  const __m128i fr = _mm_and_si128(h, Splat(15));

  // A lightness of 0 gives a = 0, so the scalar kernel's test needs no lane.
  const __m128i lightness = SignedLow16(HueTableAt(state.lightnessTableDeep, ix, fr));
  const __m128i a = DivideTruncPow2<13>(_mm_add_epi32(_mm_mullo_epi32(lightness, d), Splat(4096)));
  sum = _mm_add_epi32(sum, a);
  d = _mm_sub_epi32(d, _mm_abs_epi32(a));

  const __m128i factor = SignedLow16(HueTableAt(state.saturationTableDeep, ix, fr));
  __m128i c = DivideTruncPow2<8>(_mm_add_epi32(_mm_mullo_epi32(factor, d), Splat(128)));
  c = _mm_min_epi32(c, Select(Greater(sum, Splat(32768)), _mm_sub_epi32(Splat(65536), sum), sum));
  const __m128i base = _mm_srai_epi32(_mm_sub_epi32(sum, c), 1);

  const IntegerRgbLanes rgb =
      ColorOfHueLanes<4096>(TargetHue(state.hueTableDeep, ix, fr), base, c, Scale16);
  Pack(out, p.alpha, rgb.red, rgb.green, rgb.blue);
}

// Without an early exit, so that the whole check runs in vector registers.
bool IsIdentityCurve(const uint16_t* curve) {
  int32_t difference = 0;
  for (int32_t i = 0; i < DeepCurveSize; ++i) difference |= curve[i] ^ (8 * i);
  return difference == 0;
}

}  // namespace

int32_t AdjustPixels16Sse41(void* context, int32_t /*x*/, int32_t /*y*/, Pixel16* in,
                            Pixel16* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  // With no master lightness the curve is the identity and is skipped.
  const bool identity = IsIdentityCurve(state.lightnessCurveDeep);
  RunInBlocks<4>(in, out, run.count, [&](const Pixel16* blockIn, Pixel16* blockOut) {
    AdjustBlock16(state, identity, blockIn, blockOut);
  });
  return 0;
}

int32_t ColorizePixels16Sse41(void* context, int32_t /*x*/, int32_t /*y*/, Pixel16* in,
                              Pixel16* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const auto& tables = run.state->colorizeTableDeep;
  RunInBlocks<4>(in, out, run.count, [&](const Pixel16* blockIn, Pixel16* blockOut) {
    const Lanes16 p = Unpack(blockIn);
    const __m128i r = Channel16(p.red), g = Channel16(p.green), b = Channel16(p.blue);
    const __m128i mx = _mm_max_epi32(r, _mm_max_epi32(g, b));
    const __m128i mn = _mm_min_epi32(r, _mm_min_epi32(g, b));
    // One position serves all three tables.
    const CurvePosition at = CurvePositionOf(_mm_srli_epi32(_mm_add_epi32(mx, mn), 1));
    Pack(blockOut, p.alpha, Interpolate(LookupPairs(tables[0], at.index), at.weights),
         Interpolate(LookupPairs(tables[1], at.index), at.weights),
         Interpolate(LookupPairs(tables[2], at.index), at.weights));
  });
  return 0;
}
