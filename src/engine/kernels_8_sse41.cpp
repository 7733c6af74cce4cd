// The 8-bit kernels on SSE4.1, four pixels at a time in 32-bit lanes. They
// reproduce the scalar kernels of kernels_8.cpp bit for bit; the hue ratio's
// integer division is a single-precision division, which is exact here:
// every dividend is below 2^16 and every divisor 1..255, so the quotient is
// never within rounding distance of the next integer (checked for every
// pair by scripts/check_hue_ratio.cpp).
#include <smmintrin.h>

#include <cstdint>

#include "engine/cpu_dispatch.h"
#include "engine/integer_hue_sse41.h"
#include "engine/kernel_blocks.h"
#include "engine/sse41_lanes.h"

namespace {

// trunc((255 * x + d / 2) / d), with 0 for d = 0 (where x is 0 too).
inline __m128i HueRatio8(__m128i x, __m128i d) {
  const __m128i numerator = _mm_add_epi32(_mm_mullo_epi32(x, Splat(255)), _mm_srli_epi32(d, 1));
  const __m128i divisor = _mm_max_epi32(d, Splat(1));
  return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(numerator), _mm_cvtepi32_ps(divisor)));
}

struct Lanes8 {
  __m128i alpha, red, green, blue;
};

inline Lanes8 Unpack(const Pixel8* in) {
  const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i low = Splat(0xff);
  return {_mm_and_si128(p, low), _mm_and_si128(_mm_srli_epi32(p, 8), low),
          _mm_and_si128(_mm_srli_epi32(p, 16), low), _mm_srli_epi32(p, 24)};
}

// Keeps the low 8 bits of each colour channel.
inline void Pack(Pixel8* out, __m128i alpha, __m128i red, __m128i green, __m128i blue) {
  const __m128i low = Splat(0xff);
  __m128i p = alpha;
  p = _mm_or_si128(p, _mm_slli_epi32(_mm_and_si128(red, low), 8));
  p = _mm_or_si128(p, _mm_slli_epi32(_mm_and_si128(green, low), 16));
  p = _mm_or_si128(p, _mm_slli_epi32(blue, 24));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), p);
}

inline __m128i Scale8(__m128i v, __m128i c) {
  return _mm_srai_epi32(_mm_add_epi32(_mm_mullo_epi32(v, c), Splat(127)), 8);
}

void AdjustBlock8(const AdjustState& state, const int32_t* curve, bool identityCurve,
                  const Pixel8* in, Pixel8* out) {
  const Lanes8 p = Unpack(in);
  __m128i r = p.red, g = p.green, b = p.blue;
  if (!identityCurve) {
    r = Lookup(curve, r);
    g = Lookup(curve, g);
    b = Lookup(curve, b);
  }

  const IntegerHslLanes hsl = HueOfLanes<255>(r, g, b, HueRatio8);
  const __m128i h = hsl.hue;
  __m128i d = hsl.spread, sum = hsl.sum;

  // A lightness of 0 gives a = 0, so the scalar kernel's test needs no lane.
  const __m128i lightness = Lookup(state.lightnessTable8, h);
  const __m128i a = _mm_srai_epi32(
      _mm_add_epi32(_mm_slli_epi32(_mm_mullo_epi32(lightness, d), 3), Splat(32768)), 16);
  sum = _mm_add_epi32(sum, a);
  d = _mm_sub_epi32(d, _mm_abs_epi32(a));

  __m128i c = Scale8(d, Lookup(state.saturationTable8, h));
  c = _mm_min_epi32(c, Select(Greater(sum, Splat(255)), _mm_sub_epi32(Splat(510), sum), sum));
  const __m128i base = _mm_srai_epi32(_mm_sub_epi32(sum, c), 1);

  const IntegerRgbLanes rgb = ColorOfHueLanes<255>(Lookup(state.hueTable8, h), base, c, Scale8);
  Pack(out, p.alpha, rgb.red, rgb.green, rgb.blue);
}

}  // namespace

int32_t AdjustPixels8Sse41(void* context, int32_t /*x*/, int32_t /*y*/, Pixel8* in, Pixel8* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  // The curve widened to lanes' width; an identity curve (no master
  // lightness) is skipped altogether.
  alignas(16) int32_t curve[256];
  bool identity = true;
  for (int i = 0; i < 256; ++i) {
    curve[i] = state.lightnessCurve8[i];
    identity = identity && curve[i] == i;
  }
  RunInBlocks<4>(in, out, run.count, [&](const Pixel8* blockIn, Pixel8* blockOut) {
    AdjustBlock8(state, curve, identity, blockIn, blockOut);
  });
  return 0;
}

int32_t ColorizePixels8Sse41(void* context, int32_t /*x*/, int32_t /*y*/, Pixel8* in, Pixel8* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  // The three output tables as one table of whole pixels less alpha.
  alignas(16) int32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = state.colorizeTable8[0][i] << 8 | state.colorizeTable8[1][i] << 16 |
                 static_cast<int32_t>(static_cast<uint32_t>(state.colorizeTable8[2][i]) << 24);
  }
  RunInBlocks<4>(in, out, run.count, [&](const Pixel8* blockIn, Pixel8* blockOut) {
    const Lanes8 p = Unpack(blockIn);
    const __m128i mx = _mm_max_epi32(p.red, _mm_max_epi32(p.green, p.blue));
    const __m128i mn = _mm_min_epi32(p.red, _mm_min_epi32(p.green, p.blue));
    const __m128i l = _mm_srli_epi32(_mm_add_epi32(mx, mn), 1);
    const __m128i pixels = _mm_or_si128(p.alpha, Lookup(colours, l));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(blockOut), pixels);
  });
  return 0;
}
