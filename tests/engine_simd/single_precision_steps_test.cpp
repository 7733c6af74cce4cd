// The exhaustive checks behind the float vector kernels' single-precision
// steps where the scalar kernel writes double precision rounded to single.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

// The hue in turns: th * (1 / 24576) in double precision rounded to single
// against th / 24576 in single precision, for every bit pattern of th (NaNs
// compared by their bits too). Counted in blocks so that the loop vectorises.
TEST(SinglePrecisionSteps, HueTurnsOfEveryFloat) {
  uint64_t differing = 0;
  uint32_t first = 0;
  for (uint64_t block = 0; block < (uint64_t{1} << 32); block += 1 << 16) {
    uint32_t inBlock = 0;
    for (uint32_t i = 0; i < (1u << 16); ++i) {
      const float th = std::bit_cast<float>(static_cast<uint32_t>(block + i));
      const auto viaDouble = static_cast<float>(th * (1.0 / 24576.0));
      const float viaSingle = th / 24576.0f;
      inBlock += std::bit_cast<uint32_t>(viaDouble) != std::bit_cast<uint32_t>(viaSingle);
    }
    if (inBlock != 0 && differing == 0) first = static_cast<uint32_t>(block);
    differing += inBlock;
  }
  EXPECT_EQ(differing, 0u) << "first in the block of bits 0x" << std::hex << first;
}

// The chroma factor * (spread / 256): in single precision it rounds as the
// double-precision product does only while spread / 256 is exact, which a
// spread below 2^-118 breaks; the kernels take such blocks in double lanes.
// The check can fail: here is a spread that needs them.
TEST(SinglePrecisionSteps, ChromaOfTinySpreadNeedsDoublePrecision) {
  const float factor = 3.0f, spread = 0x1.000002p-120f;
  const auto viaDouble = static_cast<float>(factor * (spread * (1.0 / 256.0)));
  const float viaSingle = factor * (spread * (1.0f / 256.0f));
  EXPECT_NE(std::bit_cast<uint32_t>(viaDouble), std::bit_cast<uint32_t>(viaSingle));
  // At the bound the quotient is normal and the two agree.
  const float atBound = 0x1.000002p-118f;
  EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(factor * (atBound * (1.0 / 256.0)))),
            std::bit_cast<uint32_t>(factor * (atBound * (1.0f / 256.0f))));
}

}  // namespace
