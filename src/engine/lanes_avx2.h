// The lanes of AVX2: eight 32-bit lanes per register, four doubles per
// half; the same names as lanes_sse41.h, for the same kernel bodies.
// Internal linkage only, so nothing built with AVX2 leaks into code built
// without it.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "engine/kernel_blocks.h"
#include "host/effect_interface.h"

namespace {

constexpr int LaneCount = 8;

struct Ints {
  __m256i v;
};
struct Floats {
  __m256 v;
};
// Half the lanes, in double precision.
struct Doubles {
  __m256d v;
};

TINTORA_LANE Ints Splat(int32_t v) {
  return {_mm256_set1_epi32(v)};
}
TINTORA_LANE Floats Splat(float v) {
  return {_mm256_set1_ps(v)};
}
TINTORA_LANE Doubles Splat(double v) {
  return {_mm256_set1_pd(v)};
}

TINTORA_LANE Ints operator+(Ints a, Ints b) {
  return {_mm256_add_epi32(a.v, b.v)};
}
TINTORA_LANE Ints operator-(Ints a, Ints b) {
  return {_mm256_sub_epi32(a.v, b.v)};
}
TINTORA_LANE Ints operator*(Ints a, Ints b) {
  return {_mm256_mullo_epi32(a.v, b.v)};
}
TINTORA_LANE Ints operator&(Ints a, Ints b) {
  return {_mm256_and_si256(a.v, b.v)};
}
TINTORA_LANE Ints operator|(Ints a, Ints b) {
  return {_mm256_or_si256(a.v, b.v)};
}
TINTORA_LANE Ints operator^(Ints a, Ints b) {
  return {_mm256_xor_si256(a.v, b.v)};
}
TINTORA_LANE Ints operator~(Ints a) {
  return {_mm256_xor_si256(a.v, _mm256_set1_epi32(-1))};
}
// ~a & b in one step.
TINTORA_LANE Ints AndNot(Ints a, Ints b) {
  return {_mm256_andnot_si256(a.v, b.v)};
}
template <int N>
TINTORA_LANE Ints ShiftLeft(Ints a) {
  return {_mm256_slli_epi32(a.v, N)};
}
// Arithmetic shift: the sign is kept.
template <int N>
TINTORA_LANE Ints ShiftRight(Ints a) {
  return {_mm256_srai_epi32(a.v, N)};
}
template <int N>
TINTORA_LANE Ints ShiftRightLogical(Ints a) {
  return {_mm256_srli_epi32(a.v, N)};
}
TINTORA_LANE Ints Greater(Ints a, Ints b) {
  return {_mm256_cmpgt_epi32(a.v, b.v)};
}
TINTORA_LANE Ints Equal(Ints a, Ints b) {
  return {_mm256_cmpeq_epi32(a.v, b.v)};
}
TINTORA_LANE Ints Min(Ints a, Ints b) {
  return {_mm256_min_epi32(a.v, b.v)};
}
TINTORA_LANE Ints Max(Ints a, Ints b) {
  return {_mm256_max_epi32(a.v, b.v)};
}
TINTORA_LANE Ints Abs(Ints a) {
  return {_mm256_abs_epi32(a.v)};
}
TINTORA_LANE Ints Select(Ints mask, Ints whenSet, Ints otherwise) {
  return {_mm256_blendv_epi8(otherwise.v, whenSet.v, mask.v)};
}
// Products of the signed 16-bit halves, each lane's two added.
TINTORA_LANE Ints MultiplyAddHalves(Ints a, Ints b) {
  return {_mm256_madd_epi16(a.v, b.v)};
}

TINTORA_LANE Floats operator+(Floats a, Floats b) {
  return {_mm256_add_ps(a.v, b.v)};
}
TINTORA_LANE Floats operator-(Floats a, Floats b) {
  return {_mm256_sub_ps(a.v, b.v)};
}
TINTORA_LANE Floats operator*(Floats a, Floats b) {
  return {_mm256_mul_ps(a.v, b.v)};
}
TINTORA_LANE Floats operator/(Floats a, Floats b) {
  return {_mm256_div_ps(a.v, b.v)};
}
TINTORA_LANE Floats operator&(Floats a, Floats b) {
  return {_mm256_and_ps(a.v, b.v)};
}
TINTORA_LANE Floats operator|(Floats a, Floats b) {
  return {_mm256_or_ps(a.v, b.v)};
}
TINTORA_LANE Floats AndNot(Floats a, Floats b) {
  return {_mm256_andnot_ps(a.v, b.v)};
}
// The ordered comparisons are false where either operand is NaN, NotEqual
// is true there.
TINTORA_LANE Floats Greater(Floats a, Floats b) {
  return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ)};
}
TINTORA_LANE Floats Less(Floats a, Floats b) {
  return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)};
}
TINTORA_LANE Floats GreaterEqual(Floats a, Floats b) {
  return {_mm256_cmp_ps(a.v, b.v, _CMP_GE_OQ)};
}
TINTORA_LANE Floats Equal(Floats a, Floats b) {
  return {_mm256_cmp_ps(a.v, b.v, _CMP_EQ_OQ)};
}
TINTORA_LANE Floats NotEqual(Floats a, Floats b) {
  return {_mm256_cmp_ps(a.v, b.v, _CMP_NEQ_UQ)};
}
TINTORA_LANE Floats IsNan(Floats a) {
  return {_mm256_cmp_ps(a.v, a.v, _CMP_UNORD_Q)};
}
// Whether any lane of a comparison's mask is set.
TINTORA_LANE bool AnyLane(Floats mask) {
  return _mm256_movemask_ps(mask.v) != 0;
}
// b where either is NaN or they are equal, as maxps and minps have it.
TINTORA_LANE Floats Max(Floats a, Floats b) {
  return {_mm256_max_ps(a.v, b.v)};
}
TINTORA_LANE Floats Min(Floats a, Floats b) {
  return {_mm256_min_ps(a.v, b.v)};
}
TINTORA_LANE Floats Select(Floats mask, Floats whenSet, Floats otherwise) {
  return {_mm256_blendv_ps(otherwise.v, whenSet.v, mask.v)};
}

TINTORA_LANE Floats ToFloats(Ints a) {
  return {_mm256_cvtepi32_ps(a.v)};
}
TINTORA_LANE Ints TruncToInts(Floats a) {
  return {_mm256_cvttps_epi32(a.v)};
}
TINTORA_LANE Ints BitsOf(Floats a) {
  return {_mm256_castps_si256(a.v)};
}

TINTORA_LANE Doubles operator+(Doubles a, Doubles b) {
  return {_mm256_add_pd(a.v, b.v)};
}
TINTORA_LANE Doubles operator-(Doubles a, Doubles b) {
  return {_mm256_sub_pd(a.v, b.v)};
}
TINTORA_LANE Doubles operator*(Doubles a, Doubles b) {
  return {_mm256_mul_pd(a.v, b.v)};
}
TINTORA_LANE Doubles operator/(Doubles a, Doubles b) {
  return {_mm256_div_pd(a.v, b.v)};
}
TINTORA_LANE Doubles LowDoubles(Floats a) {
  return {_mm256_cvtps_pd(_mm256_castps256_ps128(a.v))};
}
TINTORA_LANE Doubles HighDoubles(Floats a) {
  return {_mm256_cvtps_pd(_mm256_extractf128_ps(a.v, 1))};
}
TINTORA_LANE Doubles LowDoubles(Ints a) {
  return {_mm256_cvtepi32_pd(_mm256_castsi256_si128(a.v))};
}
TINTORA_LANE Doubles HighDoubles(Ints a) {
  return {_mm256_cvtepi32_pd(_mm256_extracti128_si256(a.v, 1))};
}
// Each half rounded to single precision.
TINTORA_LANE Floats FloatsOf(Doubles low, Doubles high) {
  return {_mm256_set_m128(_mm256_cvtpd_ps(high.v), _mm256_cvtpd_ps(low.v))};
}
TINTORA_LANE Ints TruncToInts(Doubles low, Doubles high) {
  return {_mm256_set_m128i(_mm256_cvttpd_epi32(high.v), _mm256_cvttpd_epi32(low.v))};
}

// The eight indices as four 64-bit pairs (lanes 0 and 1 in the first, ...),
// taken out of the register rather than through memory, so that kernels
// reading several tables at one index take them out once.
struct IndexPairs {
  uint64_t i01, i23, i45, i67;
};

TINTORA_LANE IndexPairs IndexPairsOf(Ints index) {
  const __m128i low = _mm256_castsi256_si128(index.v);
  const __m128i high = _mm256_extracti128_si256(index.v, 1);
  return {static_cast<uint64_t>(_mm_cvtsi128_si64(low)),
          static_cast<uint64_t>(_mm_extract_epi64(low, 1)),
          static_cast<uint64_t>(_mm_cvtsi128_si64(high)),
          static_cast<uint64_t>(_mm_extract_epi64(high, 1))};
}

// Eight lanes, each loaded by its own index: every load is broadcast
// straight from memory and blended into its lane. On the processor measured
// (Zen 3) the broadcasts are plain loads and the blends run on any vector
// port, which beats both the gather instruction and inserting scalars (those
// queue on the shuffle ports); a vector load of entries just stored one by
// one would wait for the stores to drain.
template <typename Load>
TINTORA_LANE Ints LoadLanes(Ints index, Load load) {
  const auto [i01, i23, i45, i67] = IndexPairsOf(index);
  const auto lane = [&load](uint64_t i) {
    return _mm256_set1_epi32(load(static_cast<uint32_t>(i)));
  };
  const __m256i v01 = _mm256_blend_epi32(lane(i01), lane(i01 >> 32), 0x02);
  const __m256i v23 = _mm256_blend_epi32(lane(i23), lane(i23 >> 32), 0x08);
  const __m256i v45 = _mm256_blend_epi32(lane(i45), lane(i45 >> 32), 0x20);
  const __m256i v67 = _mm256_blend_epi32(lane(i67), lane(i67 >> 32), 0x80);
  return {_mm256_blend_epi32(_mm256_blend_epi32(v01, v23, 0x0c), _mm256_blend_epi32(v45, v67, 0xc0),
                             0xf0)};
}

TINTORA_LANE Ints Lookup(const int32_t* table, Ints index) {
  return LoadLanes(index, [table](uint32_t i) { return table[i]; });
}

// Pairs of consecutive entries: table[i] and table[i + 1] for each lane,
// one 64-bit load per lane; i + 1 must lie within the table.
struct EntryPairs {
  Ints first, next;
};

TINTORA_LANE EntryPairs LookupPairs(const int32_t* table, Ints index) {
  const auto [i01, i23, i45, i67] = IndexPairsOf(index);
  const auto pair = [table](uint64_t i) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + static_cast<uint32_t>(i)));
  };
  const __m128i p01 = _mm_unpacklo_epi64(pair(i01), pair(i01 >> 32));
  const __m128i p23 = _mm_unpacklo_epi64(pair(i23), pair(i23 >> 32));
  const __m128i p45 = _mm_unpacklo_epi64(pair(i45), pair(i45 >> 32));
  const __m128i p67 = _mm_unpacklo_epi64(pair(i67), pair(i67 >> 32));
  const __m256 a = _mm256_castsi256_ps(_mm256_set_m128i(p45, p01));
  const __m256 b = _mm256_castsi256_ps(_mm256_set_m128i(p67, p23));
  return {{_mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88))},
          {_mm256_castps_si256(_mm256_shuffle_ps(a, b, 0xdd))}};
}

// Pairs of consecutive u16 entries, table[i] in the low half and table[i + 1]
// in the high half; i + 1 must lie within the table.
TINTORA_LANE Ints LookupPairs(const uint16_t* table, Ints index) {
  return LoadLanes(index, [table](uint32_t i) {
    int32_t v;
    std::memcpy(&v, table + i, sizeof v);
    return v;
  });
}

// 8-bit pixels: one whole pixel per lane, in order.
TINTORA_LANE Ints LoadPixels(const Pixel8* in) {
  return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in))};
}
TINTORA_LANE void StorePixels(Pixel8* out, Ints p) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), p.v);
}

// 16-bit pixels: alpha and red in one lane, green and blue in another. The
// lanes hold the pixels in the order 0 1 4 5 2 3 6 7, which StoreWords
// undoes.
struct PixelWords {
  Ints alphaRed, greenBlue;
};

TINTORA_LANE PixelWords LoadWords(const Pixel16* in) {
  const __m256 first = _mm256_loadu_ps(reinterpret_cast<const float*>(in));
  const __m256 second = _mm256_loadu_ps(reinterpret_cast<const float*>(in + 4));
  return {{_mm256_castps_si256(_mm256_shuffle_ps(first, second, 0x88))},
          {_mm256_castps_si256(_mm256_shuffle_ps(first, second, 0xdd))}};
}
TINTORA_LANE void StoreWords(Pixel16* out, PixelWords w) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                      _mm256_unpacklo_epi32(w.alphaRed.v, w.greenBlue.v));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4),
                      _mm256_unpackhi_epi32(w.alphaRed.v, w.greenBlue.v));
}

// Float pixels: each channel in a register of its own, pixels in order.
struct FloatChannels {
  Floats alpha, red, green, blue;
};

TINTORA_LANE FloatChannels Transpose(__m256 v0, __m256 v1, __m256 v2, __m256 v3) {
  const __m256 t0 = _mm256_unpacklo_ps(v0, v1);
  const __m256 t1 = _mm256_unpackhi_ps(v0, v1);
  const __m256 t2 = _mm256_unpacklo_ps(v2, v3);
  const __m256 t3 = _mm256_unpackhi_ps(v2, v3);
  return {{_mm256_shuffle_ps(t0, t2, 0x44)},
          {_mm256_shuffle_ps(t0, t2, 0xee)},
          {_mm256_shuffle_ps(t1, t3, 0x44)},
          {_mm256_shuffle_ps(t1, t3, 0xee)}};
}

// Pixels 0 and 4, 1 and 5, 2 and 6, 3 and 7 share a register.
TINTORA_LANE FloatChannels LoadChannels(const PixelFloat* in) {
  const auto* f = reinterpret_cast<const float*>(in);
  return Transpose(_mm256_loadu2_m128(f + 16, f), _mm256_loadu2_m128(f + 20, f + 4),
                   _mm256_loadu2_m128(f + 24, f + 8), _mm256_loadu2_m128(f + 28, f + 12));
}
TINTORA_LANE void StoreChannels(PixelFloat* out, const FloatChannels& p) {
  const FloatChannels t = Transpose(p.alpha.v, p.red.v, p.green.v, p.blue.v);
  auto* f = reinterpret_cast<float*>(out);
  _mm256_storeu2_m128(f + 16, f, t.alpha.v);
  _mm256_storeu2_m128(f + 20, f + 4, t.red.v);
  _mm256_storeu2_m128(f + 24, f + 8, t.green.v);
  _mm256_storeu2_m128(f + 28, f + 12, t.blue.v);
}

}  // namespace
