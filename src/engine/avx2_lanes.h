// Small AVX2 helpers shared by the AVX2 kernel files. Internal linkage only,
// so nothing built with AVX2 leaks into code built without it.
#pragma once

#include <immintrin.h>

#include <cstdint>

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

// Lookups of single entries go through scalar loads: on the processor
// measured (Zen 3) that beats the gather instruction by far, while for the
// pairs below the gather still wins.
inline __m256i Lookup(const int32_t* table, __m256i index) {
  alignas(32) int32_t at[8];
  alignas(32) int32_t values[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
  for (int j = 0; j < 8; ++j) values[j] = table[at[j]];
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(values));
}

// Pairs of consecutive u16 entries, table[i] in the low half and table[i + 1]
// in the high half; i + 1 must lie within the table.
inline __m256i LookupPairs(const uint16_t* table, __m256i index) {
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 2);
}

// trunc(v / 2^n) for signed v, rounding toward zero like C++ division.
template <int N>
inline __m256i DivideTruncPow2(__m256i v) {
  const __m256i bias = _mm256_and_si256(_mm256_srai_epi32(v, 31), _mm256_set1_epi32((1 << N) - 1));
  return _mm256_srai_epi32(_mm256_add_epi32(v, bias), N);
}

}  // namespace
