#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/float_kernel_setup.h"
#include "simd_test_support.h"

namespace {

// Ordinary values in and beyond 0..1 and the special ones: signed zeros,
// subnormals, huge values, infinities and NaNs with assorted payloads.
float RandomChannel(std::mt19937& rng) {
  std::uniform_int_distribution<int> pick(0, 15);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f), wide(-1.5f, 2.5f);
  std::uniform_int_distribution<uint32_t> bits;
  switch (pick(rng)) {
    case 0:
      return std::bit_cast<float>(0x7f800000u | (bits(rng) & 0x807fffffu) | 1u);  // NaN
    case 1:
      return bits(rng) & 1 ? std::numeric_limits<float>::infinity()
                           : -std::numeric_limits<float>::infinity();
    case 2:
      return std::bit_cast<float>(bits(rng) & 0x807fffffu);  // subnormal or zero
    case 3:
      return std::bit_cast<float>(bits(rng));  // anything at all
    case 4:
      return bits(rng) & 1 ? 3.0e38f : -1.0e30f;
    case 5:
      return float(int(unit(rng) * 8)) / 8.0f;  // ties between channels
    case 6:
      return wide(rng);
    default:
      return unit(rng);
  }
}

std::vector<PixelFloat> RandomPixelsFloat(std::mt19937& rng, size_t count) {
  std::vector<PixelFloat> pixels(count);
  for (PixelFloat& p : pixels) {
    p = PixelFloat{RandomChannel(rng), RandomChannel(rng), RandomChannel(rng), RandomChannel(rng)};
    // Greys and near-greys, where the spread is 0 or tiny.
    if ((&p - pixels.data()) % 7 == 0) p.blue = p.red;
  }
  return pixels;
}

using FloatKernelIsaMatch = VectorIsaTest;

// The ranges' amounts back to 0, the master's kept: saturation and lightness
// tables of one value each, whose reads the vector kernels leave out.
void MasterOnly(AdjustState& state) {
  for (ColorRange& r : state.ranges) r.hue = r.saturation = r.lightness = 0;
}

// Pixels with several different NaNs or infinities among their channels
// compare NaN results by NaN-ness (see NanMatch); the next test holds the
// pixels whose NaNs all carry one payload to every bit.
TEST_P(FloatKernelIsaMatch, RandomPixelsAndSettings) {
  std::mt19937 rng(99);
  for (int round = 0; round < 32 && !HasFailure(); ++round) {
    auto state = std::make_unique<AdjustState>();
    ResetAdjustStateDefaults(*state);
    if (round > 0) RandomSettings(rng, *state);
    if (round >= 24) MasterOnly(*state);
    BuildTablesDeep(*state);
    const std::vector<PixelFloat> pixels = RandomPixelsFloat(rng, 1 << 17);
    ExpectMatchesScalar<PixelFloat>(GetParam(), AdjustPixelsFloat, *state, pixels,
                                    "AdjustPixelsFloat", NanMatch::NaNness);
    ExpectMatchesScalar<PixelFloat>(GetParam(), ColorizePixelsFloat, *state, pixels,
                                    "ColorizePixelsFloat", NanMatch::NaNness);
  }
}

// One NaN channel among finite ones: every NaN on the way carries its
// payload, so the results agree to the bit.
TEST_P(FloatKernelIsaMatch, SingleNaNChannelBitForBit) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<uint32_t> bits;
  std::uniform_real_distribution<float> wide(-1.5f, 2.5f);
  std::vector<PixelFloat> pixels(1 << 15);
  for (size_t i = 0; i < pixels.size(); ++i) {
    float channels[3] = {wide(rng), wide(rng), wide(rng)};
    if (i % 5 == 0) channels[1] = channels[0];
    channels[i % 3] = std::bit_cast<float>(0x7f800001u | (bits(rng) & 0x807fffffu));
    pixels[i] = PixelFloat{wide(rng), channels[0], channels[1], channels[2]};
  }
  std::mt19937 settings(8);
  for (int round = 0; round < 12 && !HasFailure(); ++round) {
    auto state = std::make_unique<AdjustState>();
    ResetAdjustStateDefaults(*state);
    RandomSettings(settings, *state);
    if (round >= 8) MasterOnly(*state);
    BuildTablesDeep(*state);
    ExpectMatchesScalar<PixelFloat>(GetParam(), AdjustPixelsFloat, *state, pixels,
                                    "AdjustPixelsFloat");
    ExpectMatchesScalar<PixelFloat>(GetParam(), ColorizePixelsFloat, *state, pixels,
                                    "ColorizePixelsFloat");
  }
}

// The tables the vector kernels leave unread are what the master-only rounds
// above give, and only those, so that those rounds take the shortcuts.
TEST(FloatKernelTables, MasterOnlyLooksNeedNoTableReads) {
  auto state = std::make_unique<AdjustState>();
  for (int hue : {0, 30, -45, 180, -180, 359, 725}) {
    ResetAdjustStateDefaults(*state);
    state->master = HslAmounts{hue, hue % 100, -hue % 100};
    BuildTablesDeep(*state);
    EXPECT_TRUE(HueTableIsTurned(state->hueTableDeep)) << "master hue " << hue;
    EXPECT_TRUE(TableIsConstant(state->saturationTableDeep)) << "master hue " << hue;
    EXPECT_TRUE(TableIsConstant(state->lightnessTableDeep)) << "master hue " << hue;
    EXPECT_EQ(state->lightnessTableDeep[0], 0);
  }
  ResetAdjustStateDefaults(*state);
  state->ranges[3].hue = 20;
  state->ranges[4].saturation = -30;
  state->ranges[5].lightness = 10;
  BuildTablesDeep(*state);
  EXPECT_FALSE(HueTableIsTurned(state->hueTableDeep));
  EXPECT_FALSE(TableIsConstant(state->saturationTableDeep));
  EXPECT_FALSE(TableIsConstant(state->lightnessTableDeep));
  // One entry off the turn is enough to read the table.
  ResetAdjustStateDefaults(*state);
  BuildTablesDeep(*state);
  state->hueTableDeep[1536] += 1;
  EXPECT_FALSE(HueTableIsTurned(state->hueTableDeep));
}

// Hues right at the borders of the sixths and of the table entries.
TEST_P(FloatKernelIsaMatch, HuesAtSixthAndEntryBorders) {
  std::vector<PixelFloat> pixels;
  for (int k = 0; k <= 6; ++k) {
    for (float t = float(k / 6.0), n = 0; n < 64; ++n) {
      const float lo = std::nextafter(t, -1.0f), hi = std::nextafter(t, 2.0f);
      // A red with a little green has hue green / red / 6 turns.
      for (float h : {lo, t, hi}) pixels.push_back(PixelFloat{1.0f, 1.0f, h * 6.0f, 0.0f});
      t = hi;
    }
  }
  for (int i = 0; i <= 256; ++i) pixels.push_back(PixelFloat{1.0f, 1.0f, i / 256.0f, 0.0f});
  // Reds with a little blue: hue 1 - x, which is exactly 1 (the last entry,
  // 1536) once x is below half an ulp of 1.
  for (float blue : {1e-9f, 2e-8f, 3e-8f, 1e-7f, 1e-6f, 1e-4f}) {
    pixels.push_back(PixelFloat{1.0f, 1.0f, 0.0f, blue});
  }
  auto state = std::make_unique<AdjustState>();
  ResetAdjustStateDefaults(*state);
  state->master.hue = 37;
  state->ranges[2].hue = 90;
  BuildTablesDeep(*state);
  ExpectMatchesScalar<PixelFloat>(GetParam(), AdjustPixelsFloat, *state, pixels,
                                  "AdjustPixelsFloat");
  // The same with the master alone: hue entries worked out, not read.
  MasterOnly(*state);
  BuildTablesDeep(*state);
  ExpectMatchesScalar<PixelFloat>(GetParam(), AdjustPixelsFloat, *state, pixels,
                                  "AdjustPixelsFloat");
}

// Spreads around 2^-118, below which spread / 256 leaves the normal floats and
// the chroma is taken in double lanes: each block of a run holds one such
// spread among ordinary pixels or none, on both sides of the bound, and the
// subnormal ones.
TEST_P(FloatKernelIsaMatch, ChromaOfTinySpreads) {
  std::vector<PixelFloat> pixels;
  const float bound = 0x1p-118f;
  const float tiny[] = {std::nextafter(bound, 0.0f),
                        bound,
                        std::nextafter(bound, 1.0f),
                        0x1.000002p-120f,
                        0x1.7ffffep-126f,
                        0x1p-149f,
                        0x1.8p-140f,
                        0x1.fffffcp-119f,
                        0x1.5p-117f};
  for (float d : tiny) {
    // A block of 16 with the tiny spread alone, then one with only ordinary ones.
    for (int i = 0; i < 16; ++i) {
      const float g = i == 5 ? d * 0.375f : 0.25f + i / 64.0f;
      pixels.push_back(PixelFloat{1.0f, i == 5 ? d : 0.75f, g, 0.0f});
    }
    for (int i = 0; i < 16; ++i) pixels.push_back(PixelFloat{1.0f, d * 0.5f, d, d * 0.25f});
  }
  for (int i = 0; i < 64; ++i) pixels.push_back(PixelFloat{1.0f, 0.5f + i / 256.0f, 0.25f, 0.125f});
  auto state = std::make_unique<AdjustState>();
  ResetAdjustStateDefaults(*state);
  for (int saturation : {-35, 0, 60, 100}) {
    state->master = HslAmounts{25, saturation, saturation < 0 ? -20 : 0};
    state->ranges[0].saturation = 40;
    BuildTablesDeep(*state);
    ExpectMatchesScalar<PixelFloat>(GetParam(), AdjustPixelsFloat, *state, pixels,
                                    "AdjustPixelsFloat");
  }
}

INSTANTIATE_FOR_VECTOR_ISAS(FloatKernelIsaMatch);

}  // namespace
