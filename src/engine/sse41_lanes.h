// Small SSE4.1 helpers shared by the SSE4.1 kernel files: four 32-bit lanes
// per register. Internal linkage only, so nothing built with SSE4.1 leaks into
// code built for another instruction set.
#pragma once

#include <smmintrin.h>

#include <cstdint>
#include <cstring>

namespace {

inline __m128i Splat(int32_t v) {
  return _mm_set1_epi32(v);
}

// Lanes where a > b.
inline __m128i Greater(__m128i a, __m128i b) {
  return _mm_cmpgt_epi32(a, b);
}

inline __m128i Select(__m128i mask, __m128i whenSet, __m128i otherwise) {
  return _mm_blendv_epi8(otherwise, whenSet, mask);
}

inline __m128 Select(__m128 mask, __m128 whenSet, __m128 otherwise) {
  return _mm_blendv_ps(otherwise, whenSet, mask);
}

// SSE4.1 has no gather: each entry comes by a scalar load and is inserted
// into the register, which also avoids a vector load waiting on four stores.
inline __m128i Lookup(const int32_t* table, __m128i index) {
  const auto i01 = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
  const auto i23 = static_cast<uint64_t>(_mm_extract_epi64(index, 1));
  __m128i v = _mm_cvtsi32_si128(table[static_cast<uint32_t>(i01)]);
  v = _mm_insert_epi32(v, table[i01 >> 32], 1);
  v = _mm_insert_epi32(v, table[static_cast<uint32_t>(i23)], 2);
  return _mm_insert_epi32(v, table[i23 >> 32], 3);
}

// Pairs of consecutive entries: table[i] and table[i + 1] for each lane,
// one 64-bit load per lane; i + 1 must lie within the table.
struct EntryPairs {
  __m128i first, next;
};

inline EntryPairs LookupPairs(const int32_t* table, __m128i index) {
  const auto i01 = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
  const auto i23 = static_cast<uint64_t>(_mm_extract_epi64(index, 1));
  const auto pair = [table](uint64_t i) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + static_cast<uint32_t>(i)));
  };
  const __m128 p01 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(i01), pair(i01 >> 32)));
  const __m128 p23 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(i23), pair(i23 >> 32)));
  return {_mm_castps_si128(_mm_shuffle_ps(p01, p23, 0x88)),
          _mm_castps_si128(_mm_shuffle_ps(p01, p23, 0xdd))};
}

// Pairs of consecutive u16 entries, table[i] in the low half and table[i + 1]
// in the high half; i + 1 must lie within the table.
inline __m128i LookupPairs(const uint16_t* table, __m128i index) {
  const auto i01 = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
  const auto i23 = static_cast<uint64_t>(_mm_extract_epi64(index, 1));
  const auto pair = [table](uint64_t i) {
    int32_t v;
    std::memcpy(&v, table + static_cast<uint32_t>(i), sizeof v);
    return v;
  };
  __m128i v = _mm_cvtsi32_si128(pair(i01));
  v = _mm_insert_epi32(v, pair(i01 >> 32), 1);
  v = _mm_insert_epi32(v, pair(i23), 2);
  return _mm_insert_epi32(v, pair(i23 >> 32), 3);
}

// trunc(v / 2^n) for signed v, rounding toward zero like C++ division.
template <int N>
inline __m128i DivideTruncPow2(__m128i v) {
  const __m128i bias = _mm_and_si128(_mm_srai_epi32(v, 31), _mm_set1_epi32((1 << N) - 1));
  return _mm_srai_epi32(_mm_add_epi32(v, bias), N);
}

// Lanes 2 and 3 moved down to lanes 0 and 1, for the conversions to double
// that take the low two lanes only.
inline __m128i HighHalf(__m128i v) {
  return _mm_unpackhi_epi64(v, v);
}

inline __m128 HighHalf(__m128 v) {
  return _mm_movehl_ps(v, v);
}

}  // namespace

#include "engine/sixth_select.h"
