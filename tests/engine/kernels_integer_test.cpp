/*
 * Tests the 8-bit and 16-bit adjust and colorize kernels on single colours and on coarse grids
 * over the colour cube. AdjustedState applies a change to a set-up state and then rebuilds the
 * adjustment tables of both depths, so one state serves both kernels. ExpectCases8 and
 * ExpectCases16 run input and output pairs through Adjust8 and Adjust16, which push one pixel
 * through a kernel and drop its alpha. Full scale is 255 in one path and 32768 in the other, and
 * the expected rounding differs between them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine_test_support.h"

namespace {

using Rgb3 = std::array<int, 3>;

struct Case8 {
  Rgb3 in, out;
};
struct Case16 {
  Rgb3 in, out;
};

Rgb3 Adjust8(const AdjustState& s, Rgb3 c) {
  return Rgb(RunOne8(AdjustPixels8, s, c[0], c[1], c[2]));
}
Rgb3 Adjust16(const AdjustState& s, Rgb3 c) {
  return Rgb(RunOne16(AdjustPixels16, s, c[0], c[1], c[2]));
}

void ExpectCases8(const AdjustState& s, const std::vector<Case8>& cases) {
  for (const Case8& c : cases) {
    EXPECT_EQ(Adjust8(s, c.in), c.out) << c.in[0] << "," << c.in[1] << "," << c.in[2];
  }
}
void ExpectCases16(const AdjustState& s, const std::vector<Case16>& cases) {
  for (const Case16& c : cases) {
    EXPECT_EQ(Adjust16(s, c.in), c.out) << c.in[0] << "," << c.in[1] << "," << c.in[2];
  }
}

// A state whose 8-bit and deep adjustment tables follow `change`.
template <typename Change>
std::unique_ptr<AdjustState> AdjustedState(Change change) {
  auto state = MakeSetUpState();
  change(*state);
  BuildTablesDeep(*state);
  BuildTables8(*state);
  return state;
}

TEST(AdjustPixels8, AllAmountsZero) {
  auto state = MakeSetUpState();
  // Neutral amounts do not make the 8-bit path an identity: the trip through hue and back may cost
  // one level, as yellow shows with red 254.
  ExpectCases8(*state, {{{255, 0, 0}, {255, 0, 0}},
                        {{0, 255, 0}, {0, 255, 0}},
                        {{0, 0, 255}, {0, 0, 255}},
                        {{255, 255, 0}, {254, 255, 0}},
                        // The formulas move cyan and magenta by one level too.
                        {{0, 255, 255}, {0, 254, 255}},
                        {{255, 0, 255}, {255, 0, 254}},
                        {{255, 255, 255}, {255, 255, 255}},
                        {{0, 0, 0}, {0, 0, 0}},
                        {{77, 77, 77}, {77, 77, 77}}});

  std::vector<Pixel8> grid;
  // Steps of 3 reach both 0 and 255, which gives 86 values per channel and 636056 pixels in a
  // single run.
  for (int r = 0; r < 256; r += 3) {
    for (int g = 0; g < 256; g += 3) {
      for (int b = 0; b < 256; b += 3) {
        grid.push_back(Pixel8{0, uint8_t(r), uint8_t(g), uint8_t(b)});
      }
    }
  }
  const std::vector<Pixel8> out = RunKernel<Pixel8>(AdjustPixels8, *state, grid);
  for (size_t i = 0; i < grid.size(); ++i) {
    // Channels are promoted to int before the subtraction, so a difference can be negative and abs
    // works as intended.
    ASSERT_LE(std::abs(out[i].red - grid[i].red), 1) << i;
    ASSERT_LE(std::abs(out[i].green - grid[i].green), 1) << i;
    ASSERT_LE(std::abs(out[i].blue - grid[i].blue), 1) << i;
  }
}

TEST(AdjustPixels16, AllAmountsZero) {
  auto state = MakeSetUpState();
  ExpectCases16(*state, {{{32768, 32768, 0}, {32768, 32768, 0}},
                         {{1000, 20000, 3000}, {1000, 20000, 2999}},
                         {{32768, 0, 0}, {32768, 0, 0}},
                         {{12345, 12345, 12345}, {12345, 12345, 12345}}});

  std::vector<Pixel16> grid;
  // The steps are odd, so they are no multiple of the 8 units between deep lightness entries, and
  // much of the grid falls between entries where interpolation matters. A deviation of up to 4 out
  // of 32768 is accepted.
  for (int r = 0; r <= 32768; r += 1111) {
    for (int g = 0; g <= 32768; g += 1237) {
      for (int b = 0; b <= 32768; b += 1301) {
        grid.push_back(Pixel16{0, uint16_t(r), uint16_t(g), uint16_t(b)});
      }
    }
  }
  const std::vector<Pixel16> out = RunKernel<Pixel16>(AdjustPixels16, *state, grid);
  for (size_t i = 0; i < grid.size(); ++i) {
    ASSERT_LE(std::abs(out[i].red - grid[i].red), 4) << i;
    ASSERT_LE(std::abs(out[i].green - grid[i].green), 4) << i;
    ASSERT_LE(std::abs(out[i].blue - grid[i].blue), 4) << i;
  }
}

// Half a turn takes red to cyan. The 8-bit result is one level short in green, while the 16-bit
// result is exact.
TEST(AdjustKernels, MasterHue180) {
  auto state = AdjustedState([](AdjustState& s) { s.master.hue = 180; });
  ExpectCases8(*state, {{{255, 0, 0}, {0, 254, 255}}, {{255, 255, 0}, {0, 0, 255}}});
  ExpectCases16(*state, {{{32768, 0, 0}, {0, 32768, 32768}}});
}

TEST(AdjustKernels, MasterSaturationMinus100GivesTheGreyOfTheLightness) {
  auto state = AdjustedState([](AdjustState& s) { s.master.saturation = -100; });
  ExpectCases16(*state, {{{30000, 10000, 5000}, {17500, 17500, 17500}}});
  for (int r = 0; r < 256; r += 5) {
    for (int g = 0; g < 256; g += 7) {
      for (int b = 0; b < 256; b += 11) {
        // The shift rounds down: channels 255, 0 and 0 give 255 >> 1 = 127. In the 16-bit case
        // above, (30000 + 5000) / 2 = 17500.
        const int grey = (std::max({r, g, b}) + std::min({r, g, b})) >> 1;
        ASSERT_EQ(Adjust8(*state, {r, g, b}), (Rgb3{grey, grey, grey}))
            << r << "," << g << "," << b;
      }
    }
  }
}

TEST(AdjustKernels, MasterLightnessExtremes) {
  const Rgb3 colours8[] = {{0, 0, 0}, {255, 0, 0}, {12, 200, 90}, {255, 255, 255}};
  const Rgb3 colours16[] = {{0, 0, 0}, {32768, 0, 0}, {1200, 20000, 9000}, {32768, 32768, 32768}};
  // Amounts beyond the slider act as its end.
  for (int32_t lightness : {100, 250}) {
    auto state = AdjustedState([&](AdjustState& s) { s.master.lightness = lightness; });
    for (const Rgb3& c : colours8) EXPECT_EQ(Adjust8(*state, c), (Rgb3{255, 255, 255}));
    for (const Rgb3& c : colours16) EXPECT_EQ(Adjust16(*state, c), (Rgb3{32768, 32768, 32768}));
  }
  for (int32_t lightness : {-100, -250}) {
    auto state = AdjustedState([&](AdjustState& s) { s.master.lightness = lightness; });
    for (const Rgb3& c : colours8) EXPECT_EQ(Adjust8(*state, c), (Rgb3{0, 0, 0}));
    for (const Rgb3& c : colours16) EXPECT_EQ(Adjust16(*state, c), (Rgb3{0, 0, 0}));
  }
}

// The lightness of a colour range works differently from the master's: it pulls the channels
// toward the pixel's own maximum or minimum, not toward white or black. So 200, 50, 50 becomes a
// grey of 200 at +100 and a grey of 50 at -100. Pure red reaches white and black because its own
// extremes are 255 and 0.
TEST(AdjustKernels, RedsLightnessExtremes) {
  auto lighter = AdjustedState([](AdjustState& s) { s.ranges[0].lightness = 100; });
  ExpectCases8(*lighter, {{{255, 0, 0}, {255, 255, 255}}, {{200, 50, 50}, {200, 200, 200}}});
  ExpectCases16(*lighter, {{{32768, 0, 0}, {32768, 32768, 32768}}});

  auto darker = AdjustedState([](AdjustState& s) { s.ranges[0].lightness = -100; });
  ExpectCases8(*darker, {{{255, 0, 0}, {0, 0, 0}}, {{200, 50, 50}, {50, 50, 50}}});
  // -100 is stored as -8191, and the 16-bit path truncates.
  ExpectCases16(*darker, {{{32768, 0, 0}, {5, 0, 0}}});
}

TEST(AdjustKernels, GreyPixelsAreNeverGivenAHue) {
  auto state = AdjustedState([](AdjustState& s) {
    s.master.hue = 90;
    // The first four numbers are the range's endpoints in degrees. They enclose hue 0, so a grey
    // treated as if its hue were 0 would pick up this range's strong amounts and gain a colour.
    s.ranges[0] = ColorRange{315, 345, 15, 45, 120, 100, 0};
  });
  for (int v : {0, 1, 100, 128, 254, 255}) EXPECT_EQ(Adjust8(*state, {v, v, v}), (Rgb3{v, v, v}));
  for (int v : {0, 8, 16385, 32768}) EXPECT_EQ(Adjust16(*state, {v, v, v}), (Rgb3{v, v, v}));
}

// A 16-bit channel can hold up to 65535 but full scale is 32768, so larger inputs are cut to it
// before the hue is worked out. Comparing with the already cut colour shows that nothing of the
// excess gets through.
TEST(AdjustPixels16, ChannelsAboveFullScaleCountAsFullIntensity) {
  auto state = AdjustedState([](AdjustState& s) { s.master.lightness = 30; });
  EXPECT_EQ(Adjust16(*state, {65535, 40000, 0}), Adjust16(*state, {32768, 32768, 0}));
  EXPECT_EQ(Adjust16(*state, {32769, 65535, 32775}), Adjust16(*state, {32768, 32768, 32768}));
  EXPECT_EQ(Adjust16(*state, {65535, 65535, 65535}), (Rgb3{32768, 32768, 32768}));
}

TEST(ColorizeKernels, OutputDependsOnMaxPlusMinOnly) {
  auto state = MakeSetUpState();
  const Pixel8 a = RunOne8(ColorizePixels8, *state, 10, 20, 30);
  const Pixel8 b = RunOne8(ColorizePixels8, *state, 20, 20, 20);
  EXPECT_EQ(Rgb(a), Rgb(b));
  // The index is (30 + 10) >> 1 = 20. In the same way 255 and 1 give 256 >> 1 = 128.
  EXPECT_EQ(Rgb(a), (Rgb3{state->colorizeTable8[0][20], state->colorizeTable8[1][20],
                          state->colorizeTable8[2][20]}));
  EXPECT_EQ(Rgb(RunOne8(ColorizePixels8, *state, 255, 1, 128)), (Rgb3{160, 97, 97}));

  // Lightness 1028 on the deep scale: entry 128, interpolated a half toward 129.
  const Pixel16 c = RunOne16(ColorizePixels16, *state, 56, 2000, 1000);
  const Pixel16 d = RunOne16(ColorizePixels16, *state, 1028, 1028, 1028);
  EXPECT_EQ(Rgb(c), Rgb(d));
  // Deep entries are 8 units apart, and 1028 = 128 * 8 + 4, so the weight is 4 of 8. Adding 4
  // before the shift rounds to nearest: entries 10 apart add (40 + 4) >> 3 = 5.
  auto half = [](const uint16_t* t) { return t[128] + (((t[129] - t[128]) * 4 + 4) >> 3); };
  EXPECT_EQ(Rgb(c), (Rgb3{half(state->colorizeTableDeep[0]), half(state->colorizeTableDeep[1]),
                          half(state->colorizeTableDeep[2])}));
}

TEST(ColorizePixels16, ChannelsAboveFullScaleCountAsFullIntensity) {
  auto state = MakeSetUpState();
  EXPECT_EQ(Rgb(RunOne16(ColorizePixels16, *state, 65535, 65535, 65535)),
            (Rgb3{32768, 32768, 32768}));
  EXPECT_EQ(Rgb(RunOne16(ColorizePixels16, *state, 65535, 0, 0)),
            Rgb(RunOne16(ColorizePixels16, *state, 32768, 0, 0)));
}

// Alpha is passed through unscaled and unclamped in the integer kernels, and a different value for
// each kernel keeps a mix-up from going unnoticed.
TEST(IntegerKernels, CopyAlphaAndWriteNothingForAnEmptyRun) {
  auto state = MakeSetUpState();
  EXPECT_EQ(RunOne8(AdjustPixels8, *state, 1, 2, 3, 77).alpha, 77);
  EXPECT_EQ(RunOne8(ColorizePixels8, *state, 1, 2, 3, 78).alpha, 78);
  EXPECT_EQ(RunOne16(AdjustPixels16, *state, 1, 2, 3, 32768).alpha, 32768);
  EXPECT_EQ(RunOne16(ColorizePixels16, *state, 1, 2, 3, 9).alpha, 9);

  Pixel8 in8{1, 2, 3, 4}, out8{9, 9, 9, 9};
  Pixel16 in16{1, 2, 3, 4}, out16{9, 9, 9, 9};
  // One context serves both pixel widths, because it holds just the state and the count.
  KernelContext empty{state.get(), 0};
  EXPECT_EQ(AdjustPixels8(&empty, 0, 0, &in8, &out8), 0);
  EXPECT_EQ(ColorizePixels8(&empty, 0, 0, &in8, &out8), 0);
  EXPECT_EQ(AdjustPixels16(&empty, 0, 0, &in16, &out16), 0);
  EXPECT_EQ(ColorizePixels16(&empty, 0, 0, &in16, &out16), 0);
  EXPECT_EQ(Rgb(out8), (Rgb3{9, 9, 9}));
  EXPECT_EQ(out8.alpha, 9);
  EXPECT_EQ(Rgb(out16), (Rgb3{9, 9, 9}));
}

}  // namespace
