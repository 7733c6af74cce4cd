// The lanes of SSE4.1: four 32-bit lanes per register, two doubles per half.
// The kernel bodies (kernel_body_*.h) are written once against the names
// defined here and in lanes_avx2.h. Internal linkage only, so nothing built
// with SSE4.1 leaks into code built for another instruction set.
#pragma once

#include <smmintrin.h>

#include <cstdint>
#include <cstring>

#include "engine/kernel_blocks.h"
#include "host/effect_interface.h"

namespace {

constexpr int LaneCount = 4;

struct Ints {
  __m128i v;
};
struct Floats {
  __m128 v;
};
// Half the lanes, in double precision.
struct Doubles {
  __m128d v;
};

TINTORA_LANE Ints Splat(int32_t v) {
  return {_mm_set1_epi32(v)};
}
TINTORA_LANE Floats Splat(float v) {
  return {_mm_set1_ps(v)};
}
TINTORA_LANE Doubles Splat(double v) {
  return {_mm_set1_pd(v)};
}

TINTORA_LANE Ints operator+(Ints a, Ints b) {
  return {_mm_add_epi32(a.v, b.v)};
}
TINTORA_LANE Ints operator-(Ints a, Ints b) {
  return {_mm_sub_epi32(a.v, b.v)};
}
TINTORA_LANE Ints operator*(Ints a, Ints b) {
  return {_mm_mullo_epi32(a.v, b.v)};
}
TINTORA_LANE Ints operator&(Ints a, Ints b) {
  return {_mm_and_si128(a.v, b.v)};
}
TINTORA_LANE Ints operator|(Ints a, Ints b) {
  return {_mm_or_si128(a.v, b.v)};
}
TINTORA_LANE Ints operator^(Ints a, Ints b) {
  return {_mm_xor_si128(a.v, b.v)};
}
TINTORA_LANE Ints operator~(Ints a) {
  return {_mm_xor_si128(a.v, _mm_set1_epi32(-1))};
}
// ~a & b in one step.
TINTORA_LANE Ints AndNot(Ints a, Ints b) {
  return {_mm_andnot_si128(a.v, b.v)};
}
template <int N>
TINTORA_LANE Ints ShiftLeft(Ints a) {
  return {_mm_slli_epi32(a.v, N)};
}
// Arithmetic shift: the sign is kept.
template <int N>
TINTORA_LANE Ints ShiftRight(Ints a) {
  return {_mm_srai_epi32(a.v, N)};
}
template <int N>
TINTORA_LANE Ints ShiftRightLogical(Ints a) {
  return {_mm_srli_epi32(a.v, N)};
}
TINTORA_LANE Ints Greater(Ints a, Ints b) {
  return {_mm_cmpgt_epi32(a.v, b.v)};
}
TINTORA_LANE Ints Equal(Ints a, Ints b) {
  return {_mm_cmpeq_epi32(a.v, b.v)};
}
TINTORA_LANE Ints Min(Ints a, Ints b) {
  return {_mm_min_epi32(a.v, b.v)};
}
TINTORA_LANE Ints Max(Ints a, Ints b) {
  return {_mm_max_epi32(a.v, b.v)};
}
TINTORA_LANE Ints Abs(Ints a) {
  return {_mm_abs_epi32(a.v)};
}
TINTORA_LANE Ints Select(Ints mask, Ints whenSet, Ints otherwise) {
  return {_mm_blendv_epi8(otherwise.v, whenSet.v, mask.v)};
}
// Products of the signed 16-bit halves, each lane's two added.
TINTORA_LANE Ints MultiplyAddHalves(Ints a, Ints b) {
  return {_mm_madd_epi16(a.v, b.v)};
}

TINTORA_LANE Floats operator+(Floats a, Floats b) {
  return {_mm_add_ps(a.v, b.v)};
}
TINTORA_LANE Floats operator-(Floats a, Floats b) {
  return {_mm_sub_ps(a.v, b.v)};
}
TINTORA_LANE Floats operator*(Floats a, Floats b) {
  return {_mm_mul_ps(a.v, b.v)};
}
TINTORA_LANE Floats operator/(Floats a, Floats b) {
  return {_mm_div_ps(a.v, b.v)};
}
TINTORA_LANE Floats operator&(Floats a, Floats b) {
  return {_mm_and_ps(a.v, b.v)};
}
TINTORA_LANE Floats operator|(Floats a, Floats b) {
  return {_mm_or_ps(a.v, b.v)};
}
TINTORA_LANE Floats AndNot(Floats a, Floats b) {
  return {_mm_andnot_ps(a.v, b.v)};
}
// The ordered comparisons are false where either operand is NaN, NotEqual
// is true there.
TINTORA_LANE Floats Greater(Floats a, Floats b) {
  return {_mm_cmpgt_ps(a.v, b.v)};
}
TINTORA_LANE Floats Less(Floats a, Floats b) {
  return {_mm_cmplt_ps(a.v, b.v)};
}
TINTORA_LANE Floats GreaterEqual(Floats a, Floats b) {
  return {_mm_cmpge_ps(a.v, b.v)};
}
TINTORA_LANE Floats Equal(Floats a, Floats b) {
  return {_mm_cmpeq_ps(a.v, b.v)};
}
TINTORA_LANE Floats NotEqual(Floats a, Floats b) {
  return {_mm_cmpneq_ps(a.v, b.v)};
}
TINTORA_LANE Floats IsNan(Floats a) {
  return {_mm_cmpunord_ps(a.v, a.v)};
}
// Whether any lane of a comparison's mask is set.
TINTORA_LANE bool AnyLane(Floats mask) {
  return _mm_movemask_ps(mask.v) != 0;
}
// b where either is NaN or they are equal, as maxps and minps have it.
TINTORA_LANE Floats Max(Floats a, Floats b) {
  return {_mm_max_ps(a.v, b.v)};
}
TINTORA_LANE Floats Min(Floats a, Floats b) {
  return {_mm_min_ps(a.v, b.v)};
}
TINTORA_LANE Floats Select(Floats mask, Floats whenSet, Floats otherwise) {
  return {_mm_blendv_ps(otherwise.v, whenSet.v, mask.v)};
}

TINTORA_LANE Floats ToFloats(Ints a) {
  return {_mm_cvtepi32_ps(a.v)};
}
TINTORA_LANE Ints TruncToInts(Floats a) {
  return {_mm_cvttps_epi32(a.v)};
}
TINTORA_LANE Ints BitsOf(Floats a) {
  return {_mm_castps_si128(a.v)};
}

TINTORA_LANE Doubles operator+(Doubles a, Doubles b) {
  return {_mm_add_pd(a.v, b.v)};
}
TINTORA_LANE Doubles operator-(Doubles a, Doubles b) {
  return {_mm_sub_pd(a.v, b.v)};
}
TINTORA_LANE Doubles operator*(Doubles a, Doubles b) {
  return {_mm_mul_pd(a.v, b.v)};
}
TINTORA_LANE Doubles operator/(Doubles a, Doubles b) {
  return {_mm_div_pd(a.v, b.v)};
}
TINTORA_LANE Doubles LowDoubles(Floats a) {
  return {_mm_cvtps_pd(a.v)};
}
TINTORA_LANE Doubles HighDoubles(Floats a) {
  return {_mm_cvtps_pd(_mm_movehl_ps(a.v, a.v))};
}
TINTORA_LANE Doubles LowDoubles(Ints a) {
  return {_mm_cvtepi32_pd(a.v)};
}
TINTORA_LANE Doubles HighDoubles(Ints a) {
  return {_mm_cvtepi32_pd(_mm_unpackhi_epi64(a.v, a.v))};
}
// Each half rounded to single precision.
TINTORA_LANE Floats FloatsOf(Doubles low, Doubles high) {
  return {_mm_movelh_ps(_mm_cvtpd_ps(low.v), _mm_cvtpd_ps(high.v))};
}
TINTORA_LANE Ints TruncToInts(Doubles low, Doubles high) {
  return {_mm_unpacklo_epi64(_mm_cvttpd_epi32(low.v), _mm_cvttpd_epi32(high.v))};
}

// SSE4.1 has no gather: each entry comes by a scalar load and is inserted
// into the register, which also avoids a vector load waiting on four stores.
TINTORA_LANE Ints Lookup(const int32_t* table, Ints index) {
  const auto i01 = static_cast<uint64_t>(_mm_cvtsi128_si64(index.v));
  const auto i23 = static_cast<uint64_t>(_mm_extract_epi64(index.v, 1));
  __m128i v = _mm_cvtsi32_si128(table[static_cast<uint32_t>(i01)]);
  v = _mm_insert_epi32(v, table[i01 >> 32], 1);
  v = _mm_insert_epi32(v, table[static_cast<uint32_t>(i23)], 2);
  return {_mm_insert_epi32(v, table[i23 >> 32], 3)};
}

// Pairs of consecutive entries: table[i] and table[i + 1] for each lane,
// one 64-bit load per lane; i + 1 must lie within the table.
struct EntryPairs {
  Ints first, next;
};

TINTORA_LANE EntryPairs LookupPairs(const int32_t* table, Ints index) {
  const auto i01 = static_cast<uint64_t>(_mm_cvtsi128_si64(index.v));
  const auto i23 = static_cast<uint64_t>(_mm_extract_epi64(index.v, 1));
  const auto pair = [table](uint64_t i) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + static_cast<uint32_t>(i)));
  };
  const __m128 p01 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(i01), pair(i01 >> 32)));
  const __m128 p23 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(i23), pair(i23 >> 32)));
  return {{_mm_castps_si128(_mm_shuffle_ps(p01, p23, 0x88))},
          {_mm_castps_si128(_mm_shuffle_ps(p01, p23, 0xdd))}};
}

// Pairs of consecutive u16 entries, table[i] in the low half and table[i + 1]
// in the high half; i + 1 must lie within the table.
TINTORA_LANE Ints LookupPairs(const uint16_t* table, Ints index) {
  const auto i01 = static_cast<uint64_t>(_mm_cvtsi128_si64(index.v));
  const auto i23 = static_cast<uint64_t>(_mm_extract_epi64(index.v, 1));
  const auto pair = [table](uint64_t i) {
    int32_t v;
    std::memcpy(&v, table + static_cast<uint32_t>(i), sizeof v);
    return v;
  };
  __m128i v = _mm_cvtsi32_si128(pair(i01));
  v = _mm_insert_epi32(v, pair(i01 >> 32), 1);
  v = _mm_insert_epi32(v, pair(i23), 2);
  return {_mm_insert_epi32(v, pair(i23 >> 32), 3)};
}

// 8-bit pixels: one whole pixel per lane, in order.
TINTORA_LANE Ints LoadPixels(const Pixel8* in) {
  return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))};
}
TINTORA_LANE void StorePixels(Pixel8* out, Ints p) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), p.v);
}

// 16-bit pixels: alpha and red in one lane, green and blue in another.
struct PixelWords {
  Ints alphaRed, greenBlue;
};

TINTORA_LANE PixelWords LoadWords(const Pixel16* in) {
  const __m128 first = _mm_loadu_ps(reinterpret_cast<const float*>(in));
  const __m128 second = _mm_loadu_ps(reinterpret_cast<const float*>(in + 2));
  return {{_mm_castps_si128(_mm_shuffle_ps(first, second, 0x88))},
          {_mm_castps_si128(_mm_shuffle_ps(first, second, 0xdd))}};
}
TINTORA_LANE void StoreWords(Pixel16* out, PixelWords w) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_unpacklo_epi32(w.alphaRed.v, w.greenBlue.v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2),
                   _mm_unpackhi_epi32(w.alphaRed.v, w.greenBlue.v));
}

// Float pixels: each channel in a register of its own, pixels in order.
struct FloatChannels {
  Floats alpha, red, green, blue;
};

// Rows of four floats to columns: the pixels' channels to lanes and back.
TINTORA_LANE FloatChannels Transpose(__m128 v0, __m128 v1, __m128 v2, __m128 v3) {
  const __m128 t0 = _mm_unpacklo_ps(v0, v1);
  const __m128 t1 = _mm_unpackhi_ps(v0, v1);
  const __m128 t2 = _mm_unpacklo_ps(v2, v3);
  const __m128 t3 = _mm_unpackhi_ps(v2, v3);
  return {{_mm_movelh_ps(t0, t2)},
          {_mm_movehl_ps(t2, t0)},
          {_mm_movelh_ps(t1, t3)},
          {_mm_movehl_ps(t3, t1)}};
}

TINTORA_LANE FloatChannels LoadChannels(const PixelFloat* in) {
  const auto* f = reinterpret_cast<const float*>(in);
  return Transpose(_mm_loadu_ps(f), _mm_loadu_ps(f + 4), _mm_loadu_ps(f + 8), _mm_loadu_ps(f + 12));
}
TINTORA_LANE void StoreChannels(PixelFloat* out, const FloatChannels& p) {
  const FloatChannels t = Transpose(p.alpha.v, p.red.v, p.green.v, p.blue.v);
  auto* f = reinterpret_cast<float*>(out);
  _mm_storeu_ps(f, t.alpha.v);
  _mm_storeu_ps(f + 4, t.red.v);
  _mm_storeu_ps(f + 8, t.green.v);
  _mm_storeu_ps(f + 12, t.blue.v);
}

}  // namespace
