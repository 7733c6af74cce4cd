// The 16-bit kernels on AVX2, eight pixels at a time in 32-bit lanes. They
// reproduce the scalar kernels of kernels_16.cpp bit for bit. The hue
// ratio's integer division is a double-precision division, which is exact
// here: every dividend is below 2^28 and every divisor 1..32768, so the
// quotient is never within rounding distance of the next integer (checked
// for every pair by scripts/check_hue_ratio.cpp).
#include <immintrin.h>

#include <cstdint>

#include "engine/avx2_lanes.h"
#include "engine/cpu_dispatch.h"
#include "engine/kernel_blocks.h"

namespace {

// trunc((4096 * x + d / 2) / d), with 0 for d = 0 (where x is 0 too).
inline __m256i HueRatio16(__m256i x, __m256i d) {
  const __m256i numerator = _mm256_add_epi32(_mm256_slli_epi32(x, 12), _mm256_srli_epi32(d, 1));
  const __m256i divisor = _mm256_max_epi32(d, Splat(1));
  const __m128i low =
      _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(numerator)),
                                        _mm256_cvtepi32_pd(_mm256_castsi256_si128(divisor))));
  const __m128i high =
      _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(numerator, 1)),
                                        _mm256_cvtepi32_pd(_mm256_extracti128_si256(divisor, 1))));
  return _mm256_set_m128i(high, low);
}

// Eight pixels as lanes. The lanes hold the pixels in the order 0 1 4 5 2 3
// 6 7, which Pack undoes.
struct Lanes16 {
  __m256i alpha, red, green, blue;
};

inline Lanes16 Unpack(const Pixel16* in) {
  const __m256 first = _mm256_loadu_ps(reinterpret_cast<const float*>(in));
  const __m256 second = _mm256_loadu_ps(reinterpret_cast<const float*>(in + 4));
  // Low words hold alpha and red, high words green and blue.
  const __m256i low = _mm256_castps_si256(_mm256_shuffle_ps(first, second, 0x88));
  const __m256i high = _mm256_castps_si256(_mm256_shuffle_ps(first, second, 0xdd));
  const __m256i mask = Splat(0xffff);
  return {_mm256_and_si256(low, mask), _mm256_srli_epi32(low, 16), _mm256_and_si256(high, mask),
          _mm256_srli_epi32(high, 16)};
}

// Keeps the low 16 bits of each colour channel.
inline void Pack(Pixel16* out, __m256i alpha, __m256i red, __m256i green, __m256i blue) {
  const __m256i mask = Splat(0xffff);
  const __m256i low = _mm256_or_si256(alpha, _mm256_slli_epi32(red, 16));
  const __m256i high = _mm256_or_si256(_mm256_and_si256(green, mask), _mm256_slli_epi32(blue, 16));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi32(low, high));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4), _mm256_unpackhi_epi32(low, high));
}

// Channels above full intensity count as full intensity, as in the scalar
// kernels.
inline __m256i Channel16(__m256i v) {
  return _mm256_min_epi32(v, Splat(DeepFullScale));
}

// Where v (0..32768) falls on a 4097-entry curve: the entry below and the
// weights (8 - f) and f of it and the next one, as 16-bit halves. v = 32768
// is entry 4095 with all the weight on 4096, so nothing past the table is
// read.
struct CurvePosition {
  __m256i index, weights;
};

inline CurvePosition CurvePositionOf(__m256i v) {
  const __m256i i = _mm256_min_epi32(_mm256_srli_epi32(v, 3), Splat(DeepCurveSize - 2));
  const __m256i f = _mm256_sub_epi32(v, _mm256_slli_epi32(i, 3));
  return {i, _mm256_or_si256(_mm256_sub_epi32(Splat(8), f), _mm256_slli_epi32(f, 16))};
}

// T[i] + (((T[i+1] - T[i]) f + 4) >> 3) as (T[i] (8 - f) + T[i+1] f + 4) >> 3,
// one multiply-add of the pair. The entries are taken less 32768 so that
// every 16-bit value fits the signed multiply; 8 * 32768 puts it back.
inline __m256i Interpolate(__m256i pair, __m256i weights) {
  const __m256i centred = _mm256_xor_si256(pair, Splat(static_cast<int32_t>(0x80008000u)));
  const __m256i sum = _mm256_madd_epi16(centred, weights);
  return _mm256_srai_epi32(_mm256_add_epi32(sum, Splat(8 * 32768 + 4)), 3);
}

// A 4097-entry table on the 0..32768 scale at v, interpolated between
// entries.
inline __m256i CurveAt(const uint16_t* curve, __m256i v) {
  const CurvePosition at = CurvePositionOf(v);
  return Interpolate(LookupPairs(curve, at.index), at.weights);
}

// A hue-indexed deep table at (ix, fr); with fr = 0 the formula gives the
// entry itself.
inline __m256i HueTableAt(const int32_t* table, __m256i ix, __m256i fr) {
  const EntryPairs entries = LookupPairs(table, ix);
  const __m256i first = entries.first;
  const __m256i step = _mm256_sub_epi32(entries.next, first);
  return _mm256_add_epi32(
      first, _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(step, fr), Splat(8)), 4));
}

inline __m256i SignedLow16(__m256i v) {
  return _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16);
}

// The target hue, interpolated the short way round when fr is not 0.
inline __m256i TargetHue(const int32_t* table, __m256i ix, __m256i fr) {
  const EntryPairs entries = LookupPairs(table, ix);
  const __m256i exact = entries.first;
  __m256i t0 = exact;
  __m256i delta = _mm256_sub_epi32(entries.next, t0);
  const __m256i forward = Greater(delta, Splat(18432));
  const __m256i backward = Greater(Splat(-18432), delta);
  t0 = _mm256_add_epi32(t0, _mm256_and_si256(forward, Splat(HueStepsDeep)));
  delta = _mm256_sub_epi32(delta, _mm256_and_si256(forward, Splat(HueStepsDeep)));
  delta = _mm256_add_epi32(delta, _mm256_and_si256(backward, Splat(HueStepsDeep)));
  __m256i th = _mm256_add_epi32(
      _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(fr, delta), Splat(8)), 4), t0);
  th = _mm256_add_epi32(th, _mm256_and_si256(Greater(Splat(0), th), Splat(HueStepsDeep)));
  th =
      _mm256_sub_epi32(th, _mm256_and_si256(Greater(th, Splat(HueStepsDeep)), Splat(HueStepsDeep)));
  return Select(_mm256_cmpeq_epi32(fr, Splat(0)), exact, th);
}

inline __m256i Scale16(__m256i v, __m256i c) {
  return DivideTruncPow2<12>(_mm256_add_epi32(_mm256_mullo_epi32(v, c), Splat(2048)));
}

void AdjustBlock16(const AdjustState& state, bool identityCurve, const Pixel16* in, Pixel16* out) {
  const Lanes16 p = Unpack(in);
  __m256i r = Channel16(p.red), g = Channel16(p.green), b = Channel16(p.blue);
  if (!identityCurve) {
    r = CurveAt(state.lightnessCurveDeep, r);
    g = CurveAt(state.lightnessCurveDeep, g);
    b = CurveAt(state.lightnessCurveDeep, b);
  }

  // The same case order as the scalar kernel; max and min are those of the
  // case, and the ratio's numerator is always middle - min.
  const __m256i gb = ~Greater(b, g), rb = ~Greater(b, r), rg = ~Greater(g, r);
  const __m256i mx = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
  const __m256i mn = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
  const __m256i mid =
      _mm256_sub_epi32(_mm256_add_epi32(r, _mm256_add_epi32(g, b)), _mm256_add_epi32(mx, mn));
  __m256i d = _mm256_sub_epi32(mx, mn);
  __m256i sum = _mm256_add_epi32(mx, mn);
  const __m256i q = HueRatio16(_mm256_sub_epi32(mid, mn), d);

  const __m256i offset = Select(gb, Select(rb & rg, Splat(0), Splat(8192)),
                                Select(rg & rb, Splat(24576), Splat(16384)));
  const __m256i negative = Select(gb, rb & ~rg, Select(rg, rb, Splat(-1)));
  __m256i h = _mm256_add_epi32(offset, _mm256_sub_epi32(q ^ negative, negative));
  // Only max red, min green with a ratio of 0 reaches a full turn.
  h = _mm256_andnot_si256(_mm256_cmpeq_epi32(h, Splat(HueStepsDeep)), h);
  const __m256i ix = _mm256_srai_epi32(h, 4);
  const __m256i fr = _mm256_and_si256(h, Splat(15));

  const __m256i lightness = SignedLow16(HueTableAt(state.lightnessTableDeep, ix, fr));
  const __m256i a =
      DivideTruncPow2<13>(_mm256_add_epi32(_mm256_mullo_epi32(lightness, d), Splat(4096)));
  sum = _mm256_add_epi32(sum, a);
  d = _mm256_sub_epi32(d, _mm256_abs_epi32(a));

  const __m256i factor = SignedLow16(HueTableAt(state.saturationTableDeep, ix, fr));
  __m256i c = DivideTruncPow2<8>(_mm256_add_epi32(_mm256_mullo_epi32(factor, d), Splat(128)));
  c = _mm256_min_epi32(
      c, Select(Greater(sum, Splat(32768)), _mm256_sub_epi32(Splat(65536), sum), sum));
  const __m256i base = _mm256_srai_epi32(_mm256_sub_epi32(sum, c), 1);
  const __m256i top = _mm256_add_epi32(base, c);

  // The sixth k of the target hue, and its ramp position: th - 4096k in even
  // sixths, 4096(k + 1) - th in odd ones.
  const __m256i th = TargetHue(state.hueTableDeep, ix, fr);
  const __m256i m1 = Greater(th, Splat(4095)), m2 = Greater(th, Splat(8191)),
                m3 = Greater(th, Splat(12287)), m4 = Greater(th, Splat(16383)),
                m5 = Greater(th, Splat(20479));
  const __m256i k = _mm256_sub_epi32(
      Splat(0),
      _mm256_add_epi32(_mm256_add_epi32(m1, m2), _mm256_add_epi32(_mm256_add_epi32(m3, m4), m5)));
  const __m256i k4096 = _mm256_slli_epi32(k, 12);
  const __m256i odd = _mm256_cmpeq_epi32(_mm256_and_si256(k, Splat(1)), Splat(1));
  const __m256i v = Select(odd, _mm256_sub_epi32(_mm256_add_epi32(k4096, Splat(4096)), th),
                           _mm256_sub_epi32(th, k4096));
  const __m256i ramp = _mm256_add_epi32(base, Scale16(v, c));

  const __m256i past[5] = {m1, m2, m3, m4, m5};
  const auto [red, green, blue] = ChannelsBySixth(past, base, top, ramp);
  Pack(out, p.alpha, _mm256_and_si256(red, Splat(0xffff)), green, blue);
}

// Without an early exit, so that the whole check runs in vector registers.
bool IsIdentityCurve(const uint16_t* curve) {
  int32_t difference = 0;
  for (int32_t i = 0; i < DeepCurveSize; ++i) difference |= curve[i] ^ (8 * i);
  return difference == 0;
}

}  // namespace

int32_t AdjustPixels16Avx2(void* context, int32_t /*x*/, int32_t /*y*/, Pixel16* in, Pixel16* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  // With no master lightness the curve is the identity and is skipped.
  const bool identity = IsIdentityCurve(state.lightnessCurveDeep);
  RunInBlocks<8>(in, out, run.count, [&](const Pixel16* blockIn, Pixel16* blockOut) {
    AdjustBlock16(state, identity, blockIn, blockOut);
  });
  return 0;
}

int32_t ColorizePixels16Avx2(void* context, int32_t /*x*/, int32_t /*y*/, Pixel16* in,
                             Pixel16* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const auto& tables = run.state->colorizeTableDeep;
  RunInBlocks<8>(in, out, run.count, [&](const Pixel16* blockIn, Pixel16* blockOut) {
    const Lanes16 p = Unpack(blockIn);
    const __m256i r = Channel16(p.red), g = Channel16(p.green), b = Channel16(p.blue);
    const __m256i mx = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
    const __m256i mn = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
    // One position serves all three tables.
    const CurvePosition at = CurvePositionOf(_mm256_srli_epi32(_mm256_add_epi32(mx, mn), 1));
    Pack(blockOut, p.alpha, Interpolate(LookupPairs(tables[0], at.index), at.weights),
         Interpolate(LookupPairs(tables[1], at.index), at.weights),
         Interpolate(LookupPairs(tables[2], at.index), at.weights));
  });
  return 0;
}
