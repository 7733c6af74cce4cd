// The 8-bit kernels on AVX2, eight pixels at a time in 32-bit lanes. They
// reproduce the scalar kernels of kernels_8.cpp bit for bit; the hue ratio's
// integer division is a single-precision division, which is exact here:
// every dividend is below 2^16 and every divisor 1..255, so the quotient is
// never within rounding distance of the next integer (checked for every
// pair by scripts/check_hue_ratio.cpp).
#include <immintrin.h>

#include <cstdint>

#include "engine/avx2_lanes.h"
#include "engine/cpu_dispatch.h"
#include "engine/kernel_blocks.h"

namespace {

// trunc((255 * x + d / 2) / d), with 0 for d = 0 (where x is 0 too).
inline __m256i HueRatio8(__m256i x, __m256i d) {
  const __m256i numerator =
      _mm256_add_epi32(_mm256_mullo_epi32(x, Splat(255)), _mm256_srli_epi32(d, 1));
  const __m256i divisor = _mm256_max_epi32(d, Splat(1));
  return _mm256_cvttps_epi32(
      _mm256_div_ps(_mm256_cvtepi32_ps(numerator), _mm256_cvtepi32_ps(divisor)));
}

struct Lanes8 {
  __m256i alpha, red, green, blue;
};

inline Lanes8 Unpack(const Pixel8* in) {
  const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  const __m256i low = Splat(0xff);
  return {_mm256_and_si256(p, low), _mm256_and_si256(_mm256_srli_epi32(p, 8), low),
          _mm256_and_si256(_mm256_srli_epi32(p, 16), low), _mm256_srli_epi32(p, 24)};
}

// Keeps the low 8 bits of each colour channel.
inline void Pack(Pixel8* out, __m256i alpha, __m256i red, __m256i green, __m256i blue) {
  const __m256i low = Splat(0xff);
  __m256i p = alpha;
  p = _mm256_or_si256(p, _mm256_slli_epi32(_mm256_and_si256(red, low), 8));
  p = _mm256_or_si256(p, _mm256_slli_epi32(_mm256_and_si256(green, low), 16));
  p = _mm256_or_si256(p, _mm256_slli_epi32(blue, 24));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), p);
}

inline __m256i Scale8(__m256i v, __m256i c) {
  return _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(v, c), Splat(127)), 8);
}

void AdjustBlock8(const AdjustState& state, const int32_t* curve, bool identityCurve,
                  const Pixel8* in, Pixel8* out) {
  Lanes8 p = Unpack(in);
  __m256i r = p.red, g = p.green, b = p.blue;
  if (!identityCurve) {
    r = Lookup(curve, r);
    g = Lookup(curve, g);
    b = Lookup(curve, b);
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
  const __m256i q = HueRatio8(_mm256_sub_epi32(mid, mn), d);

  const __m256i offset =
      Select(gb, Select(rb & rg, Splat(0), Splat(510)), Select(rg & rb, Splat(1530), Splat(1020)));
  const __m256i negative = Select(gb, rb & ~rg, Select(rg, rb, Splat(-1)));
  __m256i h = _mm256_add_epi32(offset, _mm256_sub_epi32(q ^ negative, negative));
  // Only max red, min green with a ratio of 0 reaches a full turn.
  h = _mm256_andnot_si256(_mm256_cmpeq_epi32(h, Splat(1530)), h);

  const __m256i lightness = Lookup(state.lightnessTable8, h);
  const __m256i a = _mm256_srai_epi32(
      _mm256_add_epi32(_mm256_slli_epi32(_mm256_mullo_epi32(lightness, d), 3), Splat(32768)), 16);
  sum = _mm256_add_epi32(sum, a);
  d = _mm256_sub_epi32(d, _mm256_abs_epi32(a));

  __m256i c = Scale8(d, Lookup(state.saturationTable8, h));
  c = _mm256_min_epi32(c, Select(Greater(sum, Splat(255)), _mm256_sub_epi32(Splat(510), sum), sum));
  const __m256i base = _mm256_srai_epi32(_mm256_sub_epi32(sum, c), 1);
  const __m256i top = _mm256_add_epi32(base, c);

  // The sixth k of the target hue, and its ramp position: th - 255k in even
  // sixths, 255(k + 1) - th in odd ones.
  const __m256i th = Lookup(state.hueTable8, h);
  const __m256i m1 = Greater(th, Splat(254)), m2 = Greater(th, Splat(509)),
                m3 = Greater(th, Splat(764)), m4 = Greater(th, Splat(1019)),
                m5 = Greater(th, Splat(1274));
  const __m256i k = _mm256_sub_epi32(
      Splat(0),
      _mm256_add_epi32(_mm256_add_epi32(m1, m2), _mm256_add_epi32(_mm256_add_epi32(m3, m4), m5)));
  const __m256i k255 = _mm256_mullo_epi32(k, Splat(255));
  const __m256i odd = _mm256_cmpeq_epi32(_mm256_and_si256(k, Splat(1)), Splat(1));
  const __m256i v = Select(odd, _mm256_sub_epi32(_mm256_add_epi32(k255, Splat(255)), th),
                           _mm256_sub_epi32(th, k255));
  const __m256i ramp = _mm256_add_epi32(base, Scale8(v, c));

  const __m256i past[5] = {m1, m2, m3, m4, m5};
  const auto [red, green, blue] = ChannelsBySixth(past, base, top, ramp);
  Pack(out, p.alpha, red, green, blue);
}

}  // namespace

int32_t AdjustPixels8Avx2(void* context, int32_t /*x*/, int32_t /*y*/, Pixel8* in, Pixel8* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  // The curve widened for gathers; an identity curve (no master lightness)
  // is skipped altogether.
  alignas(32) int32_t curve[256];
  bool identity = true;
  for (int i = 0; i < 256; ++i) {
    curve[i] = state.lightnessCurve8[i];
    identity = identity && curve[i] == i;
  }
  RunInBlocks<8>(in, out, run.count, [&](const Pixel8* blockIn, Pixel8* blockOut) {
    AdjustBlock8(state, curve, identity, blockIn, blockOut);
  });
  return 0;
}

int32_t ColorizePixels8Avx2(void* context, int32_t /*x*/, int32_t /*y*/, Pixel8* in, Pixel8* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  // The three output tables as one table of whole pixels less alpha.
  alignas(32) int32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = state.colorizeTable8[0][i] << 8 | state.colorizeTable8[1][i] << 16 |
                 static_cast<int32_t>(static_cast<uint32_t>(state.colorizeTable8[2][i]) << 24);
  }
  RunInBlocks<8>(in, out, run.count, [&](const Pixel8* blockIn, Pixel8* blockOut) {
    const Lanes8 p = Unpack(blockIn);
    const __m256i mx = _mm256_max_epi32(p.red, _mm256_max_epi32(p.green, p.blue));
    const __m256i mn = _mm256_min_epi32(p.red, _mm256_min_epi32(p.green, p.blue));
    const __m256i l = _mm256_srli_epi32(_mm256_add_epi32(mx, mn), 1);
    const __m256i pixels = _mm256_or_si256(p.alpha, Lookup(colours, l));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(blockOut), pixels);
  });
  return 0;
}
