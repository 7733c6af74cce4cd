/*
 * Runs the public adjustment and colourise kernels on short runs of pixels and holds the vector
 * versions to the bytes the scalar one writes. One prepared state feeds every kernel, and
 * SetKernelIsa decides which version the next call takes. That choice outlives the call, so a
 * comparison switches to scalar for its reference, then to the set under test, and the fixtures
 * put the best set back afterwards. A last test covers the choice itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "simd_test_support.h"

namespace {

// The amounts go in before the builders run, because the tables are worked out from them. Tables
// for both 8-bit and deeper pixels are built, so one state serves all six kernels.
std::unique_ptr<AdjustState> BusyState() {
  auto state = std::make_unique<AdjustState>();
  ResetAdjustStateDefaults(*state);
  state->master = HslAmounts{25, 15, -10};
  // A range's own amount makes saturation depend on hue, unlike a master-only look, whose constant
  // table the float vector kernels need not read.
  state->ranges[1].saturation = 60;
  state->colorizeHue = 70;
  state->colorizeSaturation = 80;
  state->colorizeLightness = 20;
  BuildTablesDeep(*state);
  BuildTables8(*state);
  EXPECT_EQ(BuildColorizeTablesDeep(*state), 0);
  BuildColorizeTables8(*state);
  return state;
}

template <typename Pixel>
std::vector<Pixel> RandomPixels(size_t count, int maxChannel) {
  // Seeding with the count gives the same pixels on every run, so a failure can be repeated.
  std::mt19937 rng(count);
  std::uniform_int_distribution<int> channel(0, maxChannel);
  std::vector<Pixel> pixels(count);
  for (Pixel& p : pixels) {
    p.alpha = static_cast<decltype(p.alpha)>(channel(rng));
    p.red = static_cast<decltype(p.red)>(channel(rng));
    p.green = static_cast<decltype(p.green)>(channel(rng));
    p.blue = static_cast<decltype(p.blue)>(channel(rng));
  }
  return pixels;
}

// A fixed pattern that repeats every 97 pixels, without NaNs, so results can be compared byte for
// byte. v runs from -0.25 to 1.25, beyond 0..1 at both ends; pixel 0 is (-0.25, -0.125, 1.25,
// 0.0625).
std::vector<PixelFloat> RandomFloatPixels(size_t count) {
  std::vector<PixelFloat> pixels(count);
  for (size_t i = 0; i < count; ++i) {
    const float v = float(i % 97) / 64.0f - 0.25f;
    pixels[i] = PixelFloat{v, v * 0.5f, 1.0f - v, v * v};
  }
  return pixels;
}

// Runs whose length is no whole number of vector blocks (4 or 8 lanes, two
// blocks at a time in the adjustment kernels), and some that are: the tail
// must come out as the scalar kernel has it and nothing past the run may be
// written.
template <typename Pixel>
void ExpectRunsMatch(KernelIsa isa, PublicKernel<Pixel> kernel, const AdjustState& state,
                     const std::vector<Pixel>& source) {
  // With 8 lanes, 31 is a pair of blocks, a single block and 7 left over; 3841 is 240 pairs and
  // one pixel. The source must hold at least 3841 pixels.
  for (uint32_t count : {1u, 7u, 8u, 15u, 16u, 17u, 24u, 31u, 33u, 3841u}) {
    const std::vector<Pixel> in(source.begin(), source.begin() + count);
    SetKernelIsa(KernelIsa::Scalar);
    // Nine spare pixels, more than a block of 8 lanes, hold a known byte. The comparison below
    // includes them, so a write past the run shows.
    std::vector<Pixel> reference(count + 9);
    std::memset(reference.data(), 0xA5, reference.size() * sizeof(Pixel));
    std::vector<Pixel> input = in;
    KernelContext context{&state, count};
    kernel(&context, 0, 0, input.data(), reference.data());
    SetKernelIsa(isa);
    std::vector<Pixel> out(count + 9);
    std::memset(out.data(), 0xA5, out.size() * sizeof(Pixel));
    input = in;
    EXPECT_EQ(kernel(&context, 0, 0, input.data(), out.data()), 0);
    EXPECT_EQ(std::memcmp(out.data(), reference.data(), out.size() * sizeof(Pixel)), 0)
        << KernelIsaName(isa) << ", count " << count;

    // In place, as the host may run a kernel on one buffer.
    std::vector<Pixel> inPlace = in;
    // Source and destination are the same here, so a pixel written before it has been read would
    // spoil the result. There are no spare pixels, hence the comparison of count pixels only.
    EXPECT_EQ(kernel(&context, 0, 0, inPlace.data(), inPlace.data()), 0);
    EXPECT_EQ(std::memcmp(inPlace.data(), reference.data(), count * sizeof(Pixel)), 0)
        << KernelIsaName(isa) << " in place, count " << count;
  }
}

using KernelRuns = VectorIsaTest;

TEST_P(KernelRuns, OddCountsAndInPlaceMatchScalar) {
  auto state = BusyState();
  const auto pixels8 = RandomPixels<Pixel8>(3841, 255);
  const auto pixels16 = RandomPixels<Pixel16>(3841, 32768);
  const auto pixelsFloat = RandomFloatPixels(3841);
  ExpectRunsMatch<Pixel8>(GetParam(), AdjustPixels8, *state, pixels8);
  ExpectRunsMatch<Pixel8>(GetParam(), ColorizePixels8, *state, pixels8);
  ExpectRunsMatch<Pixel16>(GetParam(), AdjustPixels16, *state, pixels16);
  ExpectRunsMatch<Pixel16>(GetParam(), ColorizePixels16, *state, pixels16);
  ExpectRunsMatch<PixelFloat>(GetParam(), AdjustPixelsFloat, *state, pixelsFloat);
  ExpectRunsMatch<PixelFloat>(GetParam(), ColorizePixelsFloat, *state, pixelsFloat);
}

template <typename Pixel>
void ExpectCountZeroWritesNothing(PublicKernel<Pixel> kernel, const AdjustState& state) {
  // Eight pixels make room for a whole 8-lane block, so a kernel that wrote one before looking at
  // the count would be caught.
  Pixel in[8];
  Pixel out[8];
  std::memset(in, 0x3C, sizeof in);
  std::memset(out, 0xA5, sizeof out);
  KernelContext context{&state, 0};
  EXPECT_EQ(kernel(&context, 0, 0, in, out), 0);
  for (size_t i = 0; i < sizeof out; ++i) EXPECT_EQ(reinterpret_cast<uint8_t*>(out)[i], 0xA5);
}

TEST_P(KernelRuns, CountZeroWritesNothing) {
  auto state = BusyState();
  SetKernelIsa(GetParam());
  ExpectCountZeroWritesNothing<Pixel8>(AdjustPixels8, *state);
  ExpectCountZeroWritesNothing<Pixel8>(ColorizePixels8, *state);
  ExpectCountZeroWritesNothing<Pixel16>(AdjustPixels16, *state);
  ExpectCountZeroWritesNothing<Pixel16>(ColorizePixels16, *state);
  ExpectCountZeroWritesNothing<PixelFloat>(AdjustPixelsFloat, *state);
  ExpectCountZeroWritesNothing<PixelFloat>(ColorizePixelsFloat, *state);
}

INSTANTIATE_FOR_VECTOR_ISAS(KernelRuns);

using KernelChoice = KernelIsaRestored;

TEST_F(KernelChoice, ChoosingAnInstructionSet) {
  EXPECT_TRUE(KernelIsaSupported(KernelIsa::Scalar));
  EXPECT_EQ(ActiveKernelIsa(), BestKernelIsa());
  EXPECT_TRUE(SetKernelIsa(KernelIsa::Scalar));
  EXPECT_EQ(ActiveKernelIsa(), KernelIsa::Scalar);
  for (KernelIsa isa : {KernelIsa::Sse41, KernelIsa::Avx2}) {
    // The call must report success exactly when the processor and build support the set. What
    // stays active after a refusal is not checked.
    EXPECT_EQ(SetKernelIsa(isa), KernelIsaSupported(isa));
    if (KernelIsaSupported(isa)) {
      EXPECT_EQ(ActiveKernelIsa(), isa);
    }
  }
}

}  // namespace
