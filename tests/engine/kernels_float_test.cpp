/*
 * Tests the floating-point adjust and colorize kernels and the hue helpers beneath them, with
 * stress on NaN, infinity, values outside 0 to 1 and amounts beyond the sliders. The adjust tests
 * use DeepState, which rebuilds the deep tables after setting the master lightness, because that
 * kernel works from tables. The colorize tests use ColorizeState, which just stores amounts and
 * rebuilds nothing. Single pixels then go through the kernels by way of AdjustFloat and
 * ColorizeFloat, which return the colour without its alpha.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/float_hue.h"
#include "engine_test_support.h"

namespace {

using Rgb3f = std::array<float, 3>;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

Rgb3f AdjustFloat(const AdjustState& s, float r, float g, float b) {
  return Rgb(RunOneFloat(AdjustPixelsFloat, s, r, g, b));
}
Rgb3f ColorizeFloat(const AdjustState& s, float r, float g, float b) {
  return Rgb(RunOneFloat(ColorizePixelsFloat, s, r, g, b));
}

std::unique_ptr<AdjustState> DeepState(int32_t masterLightness) {
  auto state = MakeSetUpState();
  state->master.lightness = masterLightness;
  // Needed after the change: set-up built the tables for the default amounts, and the new
  // lightness has no effect on them until they are rebuilt.
  BuildTablesDeep(*state);
  return state;
}

// No build follows, so the colours these tests see come from the stored amounts and not from the
// colorize tables.
std::unique_ptr<AdjustState> ColorizeState(int32_t hue, int32_t saturation, int32_t lightness) {
  auto state = MakeSetUpState();
  state->colorizeHue = hue;
  state->colorizeSaturation = saturation;
  state->colorizeLightness = lightness;
  return state;
}

TEST(AdjustPixelsFloat, AllAmountsZeroReproduceColoursWithinRounding) {
  auto state = DeepState(0);
  for (int r = 0; r <= 20; ++r) {
    for (int g = 0; g <= 20; ++g) {
      for (int b = 0; b <= 20; ++b) {
        const Rgb3f in{r / 20.0f, g / 20.0f, b / 20.0f};
        const Rgb3f out = AdjustFloat(*state, in[0], in[1], in[2]);
        for (int ch = 0; ch < 3; ++ch)
          ASSERT_NEAR(out[ch], in[ch], 1e-6) << r << "," << g << "," << b;
      }
    }
  }
  // Greys and pure colours come back exactly.
  EXPECT_EQ(AdjustFloat(*state, 0.25f, 0.25f, 0.25f), (Rgb3f{0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(AdjustFloat(*state, 1, 0, 0), (Rgb3f{1, 0, 0}));
  EXPECT_EQ(AdjustFloat(*state, 0, 1, 0), (Rgb3f{0, 1, 0}));
}

// Converting to hue, spread and sum and back with the hue advanced each time
// by 1/199 turn: the colour moves in even steps, the most uneven (by just
// under 30 %) where a step crosses from one sixth into the next.
TEST(ColorHueRoundTrip, StepsAroundTheCircleStayEven) {
  // Each round converts the previous result, so rounding errors add up over the 200 steps instead
  // of starting afresh.
  Rgb3f colour{1.0f, 0.0f, 0.0f};
  std::vector<float> steps;
  for (int i = 0; i < 200; ++i) {
    const FloatHsl hsl = HueOfFloat(colour[0], colour[1], colour[2]);
    // Sum is maximum plus minimum and spread is maximum minus minimum, so half their difference is
    // the smallest channel.
    const float base = (hsl.sum - hsl.spread) * 0.5f;
    const FloatRgb next = ColorOfHueFloat(hsl.hue + 0.0050251256f, base, hsl.spread);
    const float dr = next.red - colour[0], dg = next.green - colour[1], db = next.blue - colour[2];
    steps.push_back(std::sqrt(dr * dr + dg * dg + db * db));
    colour = {next.red, next.green, next.blue};
  }
  float worst = 0;
  for (float step : steps) worst = std::max(worst, std::fabs(step - steps[0]) / steps[0]);
  // Within a sixth one channel takes the whole change. A step split evenly over two channels has
  // length 1 / sqrt(2) = 0.707 of that, 29.3 % short, which is why the bounds are 0.29 and 0.30.
  EXPECT_LT(worst, 0.30f);
  EXPECT_GT(worst, 0.29f);
}

TEST(AdjustPixelsFloat, HueOfExactlyOneReadsOnlyTheLastEntry) {
  auto state = DeepState(0);
  // Red with a trace of blue: the hue rounds to 1.0, table position 1536.
  ASSERT_EQ(HueOfFloat(1.0f, 0.0f, 1e-7f).hue, 1.0f);
  // Entry 1535 holds values far from neutral, so any share of it in the result would show.
  state->saturationTableDeep[1535] = 5000;
  state->lightnessTableDeep[1535] = 8000;
  state->hueTableDeep[1535] = 20000;
  // Saturation 512 is twice the neutral 256, and hue 8192 is a third of the 24576 steps in a turn.
  state->saturationTableDeep[1536] = 512;
  state->lightnessTableDeep[1536] = 0;
  state->hueTableDeep[1536] = 8192;
  // Spread 1, sum 1, doubled chroma 2: base -0.5, a third of a turn (green).
  EXPECT_EQ(AdjustFloat(*state, 1.0f, 0.0f, 1e-7f), (Rgb3f{-0.5f, 1.5f, -0.5f}));
}

// A hue is scaled by 1536 and split into index and fraction, so 0.5 gives 768 with nothing left
// over. The index has to be bounded before it becomes an integer, because converting an
// out-of-range float is undefined. NaN gets index 0 but keeps a NaN fraction, so it still reaches
// the colour.
TEST(TablePosition, NaNAndStrayHuesStayWithinTheTable) {
  struct Case {
    float hue;
    int32_t ix;
    float frac;
  };
  const Case cases[] = {{0.0f, 0, 0.0f},          {0.5f, 768, 0.0f},  {1.0f, 1536, 0.0f},
                        {0.25f / 1536, 0, 0.25f}, {1.5f, 1536, 0.0f}, {-0.5f, 0, 0.0f},
                        {Inf, 1536, 0.0f},        {-Inf, 0, 0.0f},    {3e38f, 1536, 0.0f}};
  for (const Case& c : cases) {
    const TablePosition pos = PositionOf(c.hue);
    EXPECT_EQ(pos.ix, c.ix) << c.hue;
    EXPECT_EQ(pos.frac, c.frac) << c.hue;
  }
  const TablePosition nan = PositionOf(NaN);
  EXPECT_EQ(nan.ix, 0);
  EXPECT_TRUE(std::isnan(nan.frac));
}

TEST(ColorOfHueFloat, RowOfNaNAndInfiniteHues) {
  // NaN and everything below one sixth take the first row, infinity the last.
  EXPECT_EQ(ColorOfHueFloat(-2.0f, 0.0f, 1.0f).red, 1.0f);
  // In the first row red is base plus spread, 0.25 + 0.5 = 0.75, and blue is the base. Green alone
  // is computed from the hue, so green alone becomes NaN.
  const FloatRgb nan = ColorOfHueFloat(NaN, 0.25f, 0.5f);
  EXPECT_EQ(nan.red, 0.75f);
  EXPECT_TRUE(std::isnan(nan.green));
  EXPECT_EQ(nan.blue, 0.25f);
  const FloatRgb inf = ColorOfHueFloat(Inf, 0.25f, 0.5f);
  EXPECT_EQ(inf.red, 0.75f);
  EXPECT_EQ(inf.green, 0.25f);
}

TEST(AdjustPixelsFloat, NaNInput) {
  auto state = DeepState(0);
  // Two infinite channels and a zero give an infinite sum and an infinite spread; their difference
  // is NaN, which spreads to all three channels.
  for (const Rgb3f& in : {Rgb3f{NaN, 0.5f, 0.2f}, Rgb3f{0.1f, 0.2f, NaN}, Rgb3f{NaN, NaN, NaN},
                          Rgb3f{0.3f, NaN, 0.6f}, Rgb3f{Inf, Inf, 0.0f}}) {
    const PixelFloat out = RunOneFloat(AdjustPixelsFloat, *state, in[0], in[1], in[2], 0.75f);
    EXPECT_TRUE(std::isnan(out.red) && std::isnan(out.green) && std::isnan(out.blue))
        << in[0] << "," << in[1] << "," << in[2];
    EXPECT_EQ(out.alpha, 0.75f);
  }
  // Green NaN between equal red and blue: a spread of 0, so a grey.
  EXPECT_EQ(AdjustFloat(*state, 0.4f, NaN, 0.4f), (Rgb3f{0.4f, 0.4f, 0.4f}));
  auto darker = DeepState(-50);
  // The grey path still applies the master lightness: half of 0.5 is 0.25.
  EXPECT_EQ(AdjustFloat(*darker, 0.5f, NaN, 0.5f), (Rgb3f{0.25f, 0.25f, 0.25f}));
}

TEST(AdjustPixelsFloat, MasterLightnessExtremes) {
  // Amounts beyond the slider act as its end, as in the integer paths.
  for (int32_t lightness : {100, 1000}) {
    auto state = DeepState(lightness);
    for (const Rgb3f& in : {Rgb3f{0, 0, 0}, Rgb3f{0.2f, 0.9f, 0.5f}, Rgb3f{1, 1, 1}}) {
      EXPECT_EQ(AdjustFloat(*state, in[0], in[1], in[2]), (Rgb3f{1, 1, 1})) << lightness;
    }
  }
  for (int32_t lightness : {-100, -1000}) {
    auto state = DeepState(lightness);
    for (const Rgb3f& in : {Rgb3f{0, 0, 0}, Rgb3f{0.2f, 0.9f, 0.5f}, Rgb3f{1, 1, 1}}) {
      EXPECT_EQ(AdjustFloat(*state, in[0], in[1], in[2]), (Rgb3f{0, 0, 0})) << lightness;
    }
  }
  // Channels already beyond the target are left alone.
  EXPECT_EQ(ApplyLightnessStep(1.5f, 1.0f), 1.5f);
  EXPECT_EQ(ApplyLightnessStep(-0.5f, -1.0f), -0.5f);
  EXPECT_EQ(ApplyLightnessStep(0.5f, 0.5f), 0.75f);
  EXPECT_EQ(ApplyLightnessStep(0.5f, -0.5f), 0.25f);
}

TEST(ColorizePixelsFloat, FullSaturationAtHalfLightnessGivesThePureHue) {
  // The single-precision thirds leave a trace of blue in red.
  auto red = ColorizeState(0, 100, 0);
  EXPECT_EQ(ColorizeFloat(*red, 1.0f, 0.0f, 0.0f), (Rgb3f{1.0f, 0.0f, 0x1.4p-22f}));
  auto green = ColorizeState(120, 100, 0);
  // Lightness is half of maximum plus minimum, (0.75 + 0.25) / 2 = 0.5, so the middle channel has
  // no influence.
  EXPECT_EQ(ColorizeFloat(*green, 0.75f, 0.25f, 0.5f), (Rgb3f{0.0f, 1.0f, 0.0f}));
}

TEST(ColorizePixelsFloat, LightnessOnlyDecidesTheColour) {
  auto state = ColorizeState(200, 60, 20);
  EXPECT_EQ(ColorizeFloat(*state, 0.1f, 0.3f, 0.5f), ColorizeFloat(*state, 0.3f, 0.3f, 0.3f));
  // Above 1 the chroma turns negative and the formulas carry on.
  const Rgb3f bright = ColorizeFloat(*state, 1.5f, 1.5f, 1.5f);
  // Hue 200 normally has more blue than red; the negative chroma turns that order round.
  EXPECT_GT(bright[0], bright[2]);
}

TEST(ColorizePixelsFloat, AmountsOutsideTheirDomainActLikeTheirSanitisedValues) {
  auto stray = ColorizeState(-240, 150, -300);
  auto sane = ColorizeState(120, 100, -100);
  for (float v : {0.0f, 0.3f, 0.7f, 1.0f}) {
    EXPECT_EQ(ColorizeFloat(*stray, v, 0.5f, 0.2f), ColorizeFloat(*sane, v, 0.5f, 0.2f));
  }
  auto huge = ColorizeState(INT32_MIN, INT32_MAX, INT32_MAX);
  auto hugeSane = ColorizeState(232, 100, 100);
  EXPECT_EQ(ColorizeFloat(*huge, 0.2f, 0.5f, 0.4f), ColorizeFloat(*hugeSane, 0.2f, 0.5f, 0.4f));
}

TEST(FloatKernels, CopyAlphaBitForBitAndWriteNothingForAnEmptyRun) {
  auto state = DeepState(0);
  // NaN compares unequal even to itself, so the alpha is checked through its bits, copied out with
  // memcpy.
  const uint32_t pattern = 0x7fa00001;  // a NaN with a payload
  float alpha;
  std::memcpy(&alpha, &pattern, sizeof alpha);
  for (auto kernel : {&AdjustPixelsFloat, &ColorizePixelsFloat}) {
    const PixelFloat out = RunOneFloat(kernel, *state, 0.2f, 0.4f, 0.6f, alpha);
    uint32_t bits;
    std::memcpy(&bits, &out.alpha, sizeof bits);
    EXPECT_EQ(bits, pattern);

    PixelFloat in{1, 2, 3, 4}, untouched{9, 9, 9, 9};
    // The pixel count is 0 although valid pointers are passed, so the 9s must survive and the
    // kernel must still return 0.
    KernelContext empty{state.get(), 0};
    EXPECT_EQ(kernel(&empty, 0, 0, &in, &untouched), 0);
    EXPECT_EQ(Rgb(untouched), (Rgb3f{9, 9, 9}));
  }
}

}  // namespace
