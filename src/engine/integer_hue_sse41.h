// Hue, spread and sum of four integer pixels and the way back, in SSE4.1
// lanes, for a hue circle of six sixths of `Sixth` steps (255 for 8-bit
// pixels, 4096 for 16-bit ones): the lane form of integer_hue.h. Internal
// linkage only, like sse41_lanes.h.
#pragma once

#include <smmintrin.h>

#include <cstdint>

#include "engine/sse41_lanes.h"

namespace {

struct IntegerHslLanes {
  __m128i hue, spread, sum;
};

struct IntegerRgbLanes {
  __m128i red, green, blue;
};

// The same case order as HueOf, which settles ties; max and min are those of
// the case, and the ratio's numerator is always middle - min. ratio(x, d)
// gives trunc((Sixth * x + d / 2) / d), and 0 for d = 0.
template <int32_t Sixth, typename Ratio>
inline IntegerHslLanes HueOfLanes(__m128i r, __m128i g, __m128i b, Ratio ratio) {
  const __m128i gb = ~Greater(b, g), rb = ~Greater(b, r), rg = ~Greater(g, r);
  const __m128i mx = _mm_max_epi32(r, _mm_max_epi32(g, b));
  const __m128i mn = _mm_min_epi32(r, _mm_min_epi32(g, b));
  const __m128i mid = _mm_sub_epi32(_mm_add_epi32(r, _mm_add_epi32(g, b)), _mm_add_epi32(mx, mn));
  const __m128i q = ratio(_mm_sub_epi32(mid, mn), _mm_sub_epi32(mx, mn));

  const __m128i offset = Select(gb, Select(rb & rg, Splat(0), Splat(2 * Sixth)),
                                Select(rg & rb, Splat(6 * Sixth), Splat(4 * Sixth)));
  const __m128i negative = Select(gb, rb & ~rg, Select(rg, rb, Splat(-1)));
  const __m128i h = _mm_add_epi32(offset, _mm_sub_epi32(q ^ negative, negative));
  // Only max red, min green with a ratio of 0 reaches a full turn.
  return {_mm_andnot_si128(_mm_cmpeq_epi32(h, Splat(6 * Sixth)), h), _mm_sub_epi32(mx, mn),
          _mm_add_epi32(mx, mn)};
}

// The colour of target hue th with chroma c over base, as ColorOfHue has it;
// scale(x, c) is x*c over one sixth, rounded the way the pixel depth rounds.
template <int32_t Sixth, typename Scale>
inline IntegerRgbLanes ColorOfHueLanes(__m128i th, __m128i base, __m128i c, Scale scale) {
  const __m128i top = _mm_add_epi32(base, c);
  const __m128i m1 = Greater(th, Splat(Sixth - 1)), m2 = Greater(th, Splat(2 * Sixth - 1)),
                m3 = Greater(th, Splat(3 * Sixth - 1)), m4 = Greater(th, Splat(4 * Sixth - 1)),
                m5 = Greater(th, Splat(5 * Sixth - 1));
  // The sixth k of th, and its ramp position: th - Sixth*k in even sixths,
  // Sixth*(k + 1) - th in odd ones.
  const __m128i k = _mm_sub_epi32(
      Splat(0), _mm_add_epi32(_mm_add_epi32(m1, m2), _mm_add_epi32(_mm_add_epi32(m3, m4), m5)));
  const __m128i start = _mm_mullo_epi32(k, Splat(Sixth));
  const __m128i odd = _mm_cmpeq_epi32(_mm_and_si128(k, Splat(1)), Splat(1));
  const __m128i v =
      Select(odd, _mm_sub_epi32(_mm_add_epi32(start, Splat(Sixth)), th), _mm_sub_epi32(th, start));
  const __m128i ramp = _mm_add_epi32(base, scale(v, c));

  const __m128i past[5] = {m1, m2, m3, m4, m5};
  const auto [red, green, blue] = ChannelsBySixth(past, base, top, ramp);
  return {red, green, blue};
}

}  // namespace
