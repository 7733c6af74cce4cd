// Runs a vector kernel's block function over a run of pixels: whole blocks in
// place, and the last partial block through a zero-padded copy, so that every
// pixel goes through the same vector arithmetic and nothing is read or
// written past the run. Only for the instruction-set files: everything here
// has internal linkage, so no copy compiled for one instruction set is ever
// shared with code built for another.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

// Lane operations are inlined into the kernel bodies whatever the compiler's
// estimate of their cost: one call per operation would undo the vectors.
#define TINTORA_LANE [[gnu::always_inline]] inline

namespace {

// Flattened: the block's lanes arithmetic is inlined into the loop rather
// than called once per block.
template <int Lanes, typename Pixel, typename Block>
[[gnu::flatten]] inline void RunInBlocks(const Pixel* in, Pixel* out, uint32_t count, Block block) {
  uint32_t i = 0;
  for (; i + Lanes <= count; i += Lanes) block(in + i, out + i);
  const uint32_t rest = count - i;
  if (rest == 0) return;
  Pixel inPad[Lanes];
  Pixel outPad[Lanes];
  std::memset(inPad, 0, sizeof inPad);
  std::memcpy(inPad, in + i, rest * sizeof(Pixel));
  block(inPad, outPad);
  std::memcpy(out + i, outPad, rest * sizeof(Pixel));
}

// step(0), step(1) ... step(N - 1), written out rather than looped: kernels
// that take several blocks side by side do each step for every block before
// the next step, and a loop the compiler keeps would put the blocks through
// memory between the steps.
template <int N, typename Step>
TINTORA_LANE void ForEachBlock(Step step) {
  [&]<int... K>(std::integer_sequence<int, K...>) {
    (step(K), ...);
  }
  (std::make_integer_sequence<int, N>{});
}

}  // namespace
