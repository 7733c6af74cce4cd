// One-off exhaustive check behind the vector kernels' hue ratio: for every
// spread d and every numerator x in 0..d, trunc((S*x + d/2) / d) computed by
// integer division equals the truncated floating-point quotient the vector
// kernels use (single precision for 8-bit pixels, S = 255, d in 1..255;
// double precision for 16-bit pixels, S = 4096, d in 1..32768). Exits 1 on
// the first pair that differs.
//
//   g++ -O2 -std=c++20 -ffp-contract=off scripts/check_hue_ratio.cpp -o /tmp/check_hue_ratio
#include <cstdint>
#include <cstdio>

int main() {
  uint64_t pairs = 0;
  for (int32_t d = 1; d <= 255; ++d) {
    for (int32_t x = 0; x <= d; ++x, ++pairs) {
      const int32_t n = 255 * x + d / 2;
      const auto viaFloat = static_cast<int32_t>(static_cast<float>(n) / static_cast<float>(d));
      if (viaFloat != n / d) {
        std::printf("8-bit: x %d d %d: %d instead of %d\n", x, d, viaFloat, n / d);
        return 1;
      }
    }
  }
  std::printf("8-bit: %llu pairs exact in single precision\n",
              static_cast<unsigned long long>(pairs));
  pairs = 0;
  for (int32_t d = 1; d <= 32768; ++d) {
    for (int32_t x = 0; x <= d; ++x, ++pairs) {
      const int32_t n = 4096 * x + d / 2;
      const auto viaDouble = static_cast<int32_t>(static_cast<double>(n) / static_cast<double>(d));
      if (viaDouble != n / d) {
        std::printf("16-bit: x %d d %d: %d instead of %d\n", x, d, viaDouble, n / d);
        return 1;
      }
    }
  }
  std::printf("16-bit: %llu pairs exact in double precision\n",
              static_cast<unsigned long long>(pairs));
  return 0;
}
