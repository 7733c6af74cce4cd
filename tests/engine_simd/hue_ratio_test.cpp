// The exhaustive check behind the vector kernels' hue ratio: for every
// spread d and every numerator x in 0..d, trunc((S*x + d/2) / d) computed by
// integer division equals the truncated floating-point quotient the vector
// kernels use (single precision for 8-bit pixels, S = 255, d in 1..255;
// double precision for 16-bit pixels, S = 4096, d in 1..32768). It holds
// because every dividend is small enough that no quotient falls within
// rounding distance of the next integer.
#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The first (x, d) whose quotient in Real differs from the integer one, or
// d = 0 when every pair agrees.
struct Pair {
  int32_t x, d;
};

template <typename Real>
Pair FirstInexactPair(int32_t sixth, int32_t maxSpread) {
  for (int32_t d = 1; d <= maxSpread; ++d) {
    for (int32_t x = 0; x <= d; ++x) {
      const int32_t n = sixth * x + d / 2;
      const auto viaReal = static_cast<int32_t>(static_cast<Real>(n) / static_cast<Real>(d));
      if (viaReal != n / d) return {x, d};
    }
  }
  return {0, 0};
}

TEST(HueRatio, EightBitIsExactInSinglePrecision) {
  const Pair bad = FirstInexactPair<float>(255, 255);
  EXPECT_EQ(bad.d, 0) << "x " << bad.x << ", d " << bad.d;
}

TEST(HueRatio, SixteenBitIsExactInDoublePrecision) {
  const Pair bad = FirstInexactPair<double>(4096, 32768);
  EXPECT_EQ(bad.d, 0) << "x " << bad.x << ", d " << bad.d;
}

// The check itself can fail: single precision is not exact at 16-bit sizes.
TEST(HueRatio, SixteenBitIsNotExactInSinglePrecision) {
  EXPECT_NE(FirstInexactPair<float>(4096, 32768).d, 0);
}

}  // namespace
