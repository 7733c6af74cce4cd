/*
 * Holds the 8-bit and 16-bit vector kernels to the scalar results, over the full colour cube where
 * that is affordable and on random or sampled pixels elsewhere. A test builds its state through
 * BuiltState, makes pixels and passes both to ExpectMatchesScalar, which runs the scalar kernel,
 * then the instruction set from GetParam(), and reports the first pixel that differs. Settings
 * have to be in place before the tables are built, because the comparison runs do not rebuild
 * them. The random engines have constant seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "simd_test_support.h"

namespace {

std::unique_ptr<AdjustState> BuiltState(const std::function<void(AdjustState&)>& set) {
  auto state = std::make_unique<AdjustState>();
  ResetAdjustStateDefaults(*state);
  // Set before the callback, so a test that leaves colourise alone gets 25 while one that sets its
  // own saturation still wins.
  state->colorizeSaturation = 25;
  set(*state);
  BuildTablesDeep(*state);
  BuildTables8(*state);
  // EXPECT rather than ASSERT, as the fatal form cannot be used in a function that returns a
  // value; the recorded failure then stops the loops that test HasFailure().
  EXPECT_EQ(BuildColorizeTablesDeep(*state), 0);
  BuildColorizeTables8(*state);
  return state;
}

struct NamedSettings {
  const char* name;
  std::function<void(AdjustState&)> set;
};

// Settings that between them take every sixth, tie, clamp and rounding path.
std::vector<NamedSettings> CubeSettings() {
  return {
      {"defaults", [](AdjustState&) {}},
      {"master hue 180", [](AdjustState& s) { s.master.hue = 180; }},
      {"reds saturation +50", [](AdjustState& s) { s.ranges[0].saturation = 50; }},
      {"master lightness +100", [](AdjustState& s) { s.master.lightness = 100; }},
      {"master lightness -100", [](AdjustState& s) { s.master.lightness = -100; }},
      {"ranges mixed",
       [](AdjustState& s) {
         s.master = HslAmounts{-35, 20, 15};
         const int amounts[RangeCount][3] = {{40, 100, -60}, {-90, -100, 100}, {170, 60, -100},
                                             {-180, 35, 45}, {25, -70, -15},   {-5, 100, 70}};
         for (int r = 0; r < RangeCount; ++r) {
           s.ranges[r].hue = amounts[r][0];
           s.ranges[r].saturation = amounts[r][1];
           s.ranges[r].lightness = amounts[r][2];
         }
         // Has to follow the loop, whose amounts would otherwise replace these. The first four
         // numbers are the endpoints in degrees, so this also moves the range's borders, and the
         // last three are hue, saturation and lightness.
         s.ranges[3] = ColorRange{100, 150, 260, 340, -120, 80, -40};
       }},
      {"master saturation -100 lightness -30",
       [](AdjustState& s) {
         s.master = HslAmounts{0, -100, -30};
       }},
  };
}

// One slice of the cube at a fixed red, so that only 65536 of the 16777216 colours are in memory
// at a time. A reported pixel index is green * 256 + blue: index 4660 means green 18, blue 52.
std::vector<Pixel8> CubeSlab(int red) {
  std::vector<Pixel8> slab;
  slab.reserve(65536);
  for (int g = 0; g < 256; ++g) {
    for (int b = 0; b < 256; ++b) {
      // Alpha differs between neighbours in a row, so a kernel that moved it to the wrong pixel
      // would show. Red 200, green 100 and blue 50 give alpha 158.
      slab.push_back(Pixel8{uint8_t(red ^ g ^ b), uint8_t(red), uint8_t(g), uint8_t(b)});
    }
  }
  return slab;
}

using KernelIsaMatch = VectorIsaTest;

TEST_P(KernelIsaMatch, EightBitKernelsOnTheWholeCube) {
  for (const NamedSettings& settings : CubeSettings()) {
    auto state = BuiltState(settings.set);
    // HasFailure() stays true once set, so the first bad slab also ends the work for the settings
    // that follow.
    for (int red = 0; red < 256 && !HasFailure(); ++red) {
      const std::vector<Pixel8> slab = CubeSlab(red);
      const std::string what = std::string("AdjustPixels8, ") + settings.name;
      ExpectMatchesScalar<Pixel8>(GetParam(), AdjustPixels8, *state, slab, what.c_str());
    }
  }
}

TEST_P(KernelIsaMatch, EightBitColorizeOnTheWholeCube) {
  const int amounts[][3] = {
      {0, 25, 0}, {200, 100, 0}, {35, 60, -80}, {300, 0, 100}, {120, 100, 55}};
  for (const auto& a : amounts) {
    auto state = BuiltState([&](AdjustState& s) {
      s.colorizeHue = a[0];
      s.colorizeSaturation = a[1];
      s.colorizeLightness = a[2];
    });
    for (int red = 0; red < 256 && !HasFailure(); ++red) {
      ExpectMatchesScalar<Pixel8>(GetParam(), ColorizePixels8, *state, CubeSlab(red),
                                  "ColorizePixels8");
    }
  }
}

// Mostly 0..32768, some values above it up to 65535, and the exact ends.
std::vector<Pixel16> RandomPixels16(std::mt19937& rng, size_t count) {
  // Of the twenty picks one draws from the full range, one gives 32768 and one gives 0; the other
  // seventeen stay within 0..32768.
  std::uniform_int_distribution<int> channel(0, 32768), any(0, 65535), pick(0, 19);
  auto value = [&]() -> uint16_t {
    switch (pick(rng)) {
      case 0:
        return uint16_t(any(rng));
      case 1:
        return 32768;
      case 2:
        return 0;
      default:
        return uint16_t(channel(rng));
    }
  };
  std::vector<Pixel16> pixels(count);
  for (Pixel16& p : pixels) p = Pixel16{uint16_t(any(rng)), value(), value(), value()};
  return pixels;
}

TEST_P(KernelIsaMatch, SixteenBitKernelsOnRandomPixelsAndSettings) {
  std::mt19937 rng(20240611);
  // Round 0 keeps the defaults. Settings and pixels draw from the same engine, so a later round
  // can only be reproduced by running the ones before it.
  for (int round = 0; round < 24 && !HasFailure(); ++round) {
    auto state = BuiltState([&](AdjustState& s) {
      if (round > 0) RandomSettings(rng, s);
    });
    const std::vector<Pixel16> pixels = RandomPixels16(rng, 1 << 17);
    ExpectMatchesScalar<Pixel16>(GetParam(), AdjustPixels16, *state, pixels, "AdjustPixels16");
    ExpectMatchesScalar<Pixel16>(GetParam(), ColorizePixels16, *state, pixels, "ColorizePixels16");
  }
}

// Whatever the sequence data holds, the colourise tables are read as
// unsigned 16-bit entries: the full range, its ends and the steps between
// them at their largest.
TEST_P(KernelIsaMatch, SixteenBitColorizeOnAnyTableContents) {
  std::mt19937 rng(31);
  std::uniform_int_distribution<int> any(0, 65535), pick(0, 3);
  auto state = BuiltState([](AdjustState&) {});
  // Done after BuiltState, which would overwrite these entries. Reading them as signed would turn
  // 65535 into -1 and 32768 into -32768.
  for (auto& table : state->colorizeTableDeep) {
    for (uint16_t& entry : table) {
      const int kind = pick(rng);
      entry = kind == 0 ? 0 : kind == 1 ? 65535 : kind == 2 ? 32768 : uint16_t(any(rng));
    }
  }
  ExpectMatchesScalar<Pixel16>(GetParam(), ColorizePixels16, *state, RandomPixels16(rng, 1 << 17),
                               "ColorizePixels16");
}

// Complements the cube tests: fewer colours, but many more settings, including amounts outside the
// controls' domain. The pixels stay the same from round to round.
TEST_P(KernelIsaMatch, EightBitKernelsOnRandomSettings) {
  std::mt19937 rng(77);
  std::vector<Pixel8> pixels(1 << 16);
  std::uniform_int_distribution<int> byte(0, 255);
  for (Pixel8& p : pixels)
    p = Pixel8{uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng))};
  for (int round = 0; round < 24 && !HasFailure(); ++round) {
    auto state = BuiltState([&](AdjustState& s) { RandomSettings(rng, s); });
    ExpectMatchesScalar<Pixel8>(GetParam(), AdjustPixels8, *state, pixels, "AdjustPixels8");
    ExpectMatchesScalar<Pixel8>(GetParam(), ColorizePixels8, *state, pixels, "ColorizePixels8");
  }
}

// Pixels (d + m, x + m, m) have spread d and hue ratio x / d; the default
// tables pass the hue straight to the output's green channel, so any error of
// the vector division shows. Samples of the 16-bit (x, d) domain, with every
// x for a few of the largest spreads.
TEST_P(KernelIsaMatch, SixteenBitHueRatioOnSampledPairs) {
  std::mt19937 rng(5);
  std::vector<Pixel16> pixels;
  for (int d : {32768, 32767, 32766, 30001, 24576}) {
    for (int x = 0; x <= d; ++x) pixels.push_back(Pixel16{0, uint16_t(d), uint16_t(x), 0});
  }
  std::uniform_int_distribution<int> spread(1, 32768);
  for (int i = 0; i < 400000; ++i) {
    const int d = spread(rng);
    const int x = std::uniform_int_distribution<int>(0, d)(rng);
    // The bound keeps the largest channel, d + m, within 32768. With d = 30000, m is at most 2768;
    // x = 12000 and m = 2000 give the pixel (32000, 14000, 2000), with ratio 0.4.
    const int m = std::uniform_int_distribution<int>(0, 32768 - d)(rng);
    pixels.push_back(Pixel16{0, uint16_t(d + m), uint16_t(x + m), uint16_t(m)});
  }
  auto state = BuiltState([](AdjustState&) {});
  ExpectMatchesScalar<Pixel16>(GetParam(), AdjustPixels16, *state, pixels, "AdjustPixels16");
}

INSTANTIATE_FOR_VECTOR_ISAS(KernelIsaMatch);

}  // namespace
