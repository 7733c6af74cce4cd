// Small AVX2 helpers shared by the AVX2 kernel files. Internal linkage only,
// so nothing built with AVX2 leaks into code built without it.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace {

inline __m256i Splat(int32_t v) {
  return _mm256_set1_epi32(v);
}

// Lanes where a > b.
inline __m256i Greater(__m256i a, __m256i b) {
  return _mm256_cmpgt_epi32(a, b);
}

inline __m256i Select(__m256i mask, __m256i whenSet, __m256i otherwise) {
  return _mm256_blendv_epi8(otherwise, whenSet, mask);
}

inline __m256 Select(__m256 mask, __m256 whenSet, __m256 otherwise) {
  return _mm256_blendv_ps(otherwise, whenSet, mask);
}

// Eight lanes, each loaded by its own index: every load is broadcast
// straight from memory and blended into its lane. On the processor measured
// (Zen 3) the broadcasts are plain loads and the blends run on any vector
// port, which beats both the gather instruction and inserting scalars (those
// queue on the shuffle ports); a vector load of entries just stored one by
// one would wait for the stores to drain.
template <typename Load>
inline __m256i LoadLanes(__m256i index, Load load) {
  const __m128i low = _mm256_castsi256_si128(index);
  const __m128i high = _mm256_extracti128_si256(index, 1);
  const auto i01 = static_cast<uint64_t>(_mm_cvtsi128_si64(low));
  const auto i23 = static_cast<uint64_t>(_mm_extract_epi64(low, 1));
  const auto i45 = static_cast<uint64_t>(_mm_cvtsi128_si64(high));
  const auto i67 = static_cast<uint64_t>(_mm_extract_epi64(high, 1));
  const auto lane = [&load](uint64_t i) {
    return _mm256_set1_epi32(load(static_cast<uint32_t>(i)));
  };
  const __m256i v01 = _mm256_blend_epi32(lane(i01), lane(i01 >> 32), 0x02);
  const __m256i v23 = _mm256_blend_epi32(lane(i23), lane(i23 >> 32), 0x08);
  const __m256i v45 = _mm256_blend_epi32(lane(i45), lane(i45 >> 32), 0x20);
  const __m256i v67 = _mm256_blend_epi32(lane(i67), lane(i67 >> 32), 0x80);
  return _mm256_blend_epi32(_mm256_blend_epi32(v01, v23, 0x0c), _mm256_blend_epi32(v45, v67, 0xc0),
                            0xf0);
}

inline __m256i Lookup(const int32_t* table, __m256i index) {
  return LoadLanes(index, [table](uint32_t i) { return table[i]; });
}

// Pairs of consecutive entries: table[i] and table[i + 1] for each lane,
// one 64-bit load per lane; i + 1 must lie within the table.
struct EntryPairs {
  __m256i first, next;
};

inline EntryPairs LookupPairs(const int32_t* table, __m256i index) {
  alignas(32) int32_t at[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
  const auto pair = [table](int32_t i) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + i));
  };
  const __m128i p01 = _mm_unpacklo_epi64(pair(at[0]), pair(at[1]));
  const __m128i p23 = _mm_unpacklo_epi64(pair(at[2]), pair(at[3]));
  const __m128i p45 = _mm_unpacklo_epi64(pair(at[4]), pair(at[5]));
  const __m128i p67 = _mm_unpacklo_epi64(pair(at[6]), pair(at[7]));
  const __m256 a = _mm256_castsi256_ps(_mm256_set_m128i(p45, p01));
  const __m256 b = _mm256_castsi256_ps(_mm256_set_m128i(p67, p23));
  return {_mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88)),
          _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0xdd))};
}

// Pairs of consecutive u16 entries, table[i] in the low half and table[i + 1]
// in the high half; i + 1 must lie within the table.
inline __m256i LookupPairs(const uint16_t* table, __m256i index) {
  return LoadLanes(index, [table](uint32_t i) {
    int32_t v;
    std::memcpy(&v, table + i, sizeof v);
    return v;
  });
}

// trunc(v / 2^n) for signed v, rounding toward zero like C++ division.
template <int N>
inline __m256i DivideTruncPow2(__m256i v) {
  const __m256i bias = _mm256_and_si256(_mm256_srai_epi32(v, 31), _mm256_set1_epi32((1 << N) - 1));
  return _mm256_srai_epi32(_mm256_add_epi32(v, bias), N);
}

}  // namespace

#include "engine/sixth_select.h"
