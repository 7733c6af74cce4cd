// Plain loops over rows built twice, for AVX2 and for the baseline, the
// processor choosing when the program loads: the host's conversions between
// interleaved R, G, B (and A) and the worlds' A, R, G, B, which the compiler
// can shuffle only with AVX2's byte permutes.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && \
    !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define TINTORA_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
// Clang (the fuzzers' compiler) clones no templates, and a sanitizer's
// runtime is not up yet when the loader picks a clone: the baseline alone.
#define TINTORA_ROW_CLONES
#endif
