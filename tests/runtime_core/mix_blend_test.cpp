/*
 * Checks the blend of an effect's result with its source by a mix from 0 to 1. ParseMix reads the
 * number from text, and BlendWithSource changes the result world in place: colours move from the
 * source's towards the result's as the mix grows, while alpha remains the result's own. Most
 * worlds here are a single row built by RowWorld, at 8, 16 or 32 bits per channel. The ends of the
 * range are exact, which the tests check bit by bit.
 */
#include "runtime/core/mix_blend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/core/world.h"

namespace tintora::host {
namespace {

TEST(MixBlend, ParsesNumbersFromZeroToOneOnly) {
  const struct {
    const char* text;
    double mix;
  } taken[] = {{"0", 0.0},    {"1", 1.0},       {"0.5", 0.5}, {"0.25", 0.25},
               {"1e-1", 0.1}, {"2.5e-1", 0.25}, {"1.0", 1.0}};
  for (const auto& c : taken) {
    // Starts outside the accepted range, so a parse that succeeds without storing a value is
    // noticed.
    double mix = -1.0;
    EXPECT_TRUE(ParseMix(c.text, &mix)) << c.text;
    EXPECT_EQ(mix, c.mix) << c.text;
  }
  // The whole text must be a number, so a leading space, trailing letters and a decimal comma are
  // refused, as is anything outside 0 to 1, NaN included.
  for (const char* text :
       {"-0.1", "1.5", "1.0000001", "nan", "NaN", "inf", "text", "", "0.5x", " 0.5", "0,5"}) {
    double mix = 0.75;
    EXPECT_FALSE(ParseMix(text, &mix)) << text;
    // A refused text leaves the caller's value as it was.
    EXPECT_EQ(mix, 0.75) << text;
  }
}

// One row of `pixels` as a world of that depth.
template <class Pixel>
OwnedWorld RowWorld(std::initializer_list<Pixel> pixels, int32_t bits) {
  OwnedWorld world;
  EXPECT_EQ(OwnedWorld::Make(int32_t(pixels.size()), 1, PixelFormatForBits(bits), world), 0);
  int32_t x = 0;
  // Row takes the pixel type from the caller, so Pixel and bits must describe the same depth.
  for (const Pixel& pixel : pixels) world.Row<Pixel>(0)[x++] = pixel;
  return world;
}

// Integer channels round to nearest with halves up; alpha is the result's.
TEST(MixBlend, IntegerChannelsRoundToNearest) {
  struct Case {
    double mix;
    uint16_t source, result, expected;
  };
  // The expected value is source + (result - source) * mix. For 0 to 255 at 0.25 that is 63.75, so
  // 64. For 255 to 0 at 0.1 it is 229.5, a half, so 230.
  const Case cases8[] = {{0.5, 10, 11, 11},  {0.5, 11, 10, 11},   {0.5, 0, 255, 128},
                         {0.25, 0, 255, 64}, {0.75, 0, 255, 191}, {0.5, 200, 200, 200},
                         {0.1, 255, 0, 230}};
  for (const Case& c : cases8) {
    // Source and result get different alphas, 7 and 99, so that a blended or copied alpha would
    // show.
    OwnedWorld source = RowWorld<Pixel8>({{7, uint8_t(c.source), uint8_t(c.source), 0}}, 8);
    OwnedWorld result = RowWorld<Pixel8>({{99, uint8_t(c.result), 3, uint8_t(c.result)}}, 8);
    ASSERT_EQ(BlendWithSource(*source.record(), *result.record(), c.mix), 0);
    const Pixel8 got = result.Row<Pixel8>(0)[0];
    EXPECT_EQ(got.red, c.expected) << c.mix << ": " << c.source << " to " << c.result;
    EXPECT_EQ(got.alpha, 99);
  }
  // A third of 32768 is 10922.67 and gives 10923. Halfway from 32767 to 32768 is a half again and
  // goes up to full scale, 32768.
  const Case cases16[] = {{0.5, 0, 32768, 16384},
                          {0.5, 1, 32768, 16385},
                          {0.5, 32767, 32768, 32768},
                          {1.0 / 3.0, 0, 32768, 10923},
                          {0.5, 32768, 1, 16385}};
  for (const Case& c : cases16) {
    OwnedWorld source = RowWorld<Pixel16>({{0, c.source, 0, c.source}}, 16);
    OwnedWorld result = RowWorld<Pixel16>({{32768, c.result, 0, c.result}}, 16);
    ASSERT_EQ(BlendWithSource(*source.record(), *result.record(), c.mix), 0);
    const Pixel16 got = result.Row<Pixel16>(0)[0];
    EXPECT_EQ(got.red, c.expected) << c.mix << ": " << c.source << " to " << c.result;
    EXPECT_EQ(got.blue, c.expected);
    EXPECT_EQ(got.green, 0);
    EXPECT_EQ(got.alpha, 32768);
  }
}

// Float channels: the lerp rounded once, values beyond the cube included.
TEST(MixBlend, FloatChannelsAreTheLerpRoundedOnce) {
  OwnedWorld source = RowWorld<PixelFloat>({{1.0f, -0.5f, 0.1f, 2.0f}}, 32);
  OwnedWorld result = RowWorld<PixelFloat>({{0.25f, 1.5f, 0.2f, 4.0f}}, 32);
  ASSERT_EQ(BlendWithSource(*source.record(), *result.record(), 0.5), 0);
  const PixelFloat got = result.Row<PixelFloat>(0)[0];
  EXPECT_EQ(got.alpha, 0.25f);
  EXPECT_EQ(got.red, 0.5f);
  // The sum is formed in double and rounded to float at the end; a sum in float could round twice
  // and differ in the last bit.
  EXPECT_EQ(got.green, float((double(0.1f) + double(0.2f)) / 2));
  EXPECT_EQ(got.blue, 3.0f);
}

// At 0 the colour is the source's bit for bit, whatever the result holds;
// at 1 (and for a value that is no mix) the result is left alone.
TEST(MixBlend, ZeroGivesTheSourceAndOneTouchesNothing) {
  const float infinity = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  OwnedWorld source = RowWorld<PixelFloat>({{1.0f, -0.0f, nan, 1e30f}}, 32);
  // Plain arithmetic would fail with these values at mix 0, since infinity times 0 is NaN. The
  // source's colours therefore have to be taken over directly.
  const PixelFloat rendered{0.5f, infinity, -infinity, nan};
  // ParseMix refuses 1.5 and NaN, but BlendWithSource given them returns 0 and changes nothing.
  for (double mix : {1.0, 1.5, std::numeric_limits<double>::quiet_NaN()}) {
    OwnedWorld result = RowWorld<PixelFloat>({rendered}, 32);
    ASSERT_EQ(BlendWithSource(*source.record(), *result.record(), mix), 0);
    // Bytes are compared because NaN is unequal to itself and -0.0 equals 0.0, so comparing floats
    // would prove neither.
    EXPECT_EQ(std::memcmp(result.Row<PixelFloat>(0), &rendered, sizeof rendered), 0) << mix;
  }
  OwnedWorld result = RowWorld<PixelFloat>({rendered}, 32);
  ASSERT_EQ(BlendWithSource(*source.record(), *result.record(), 0.0), 0);
  // The expected pixel has the source's colours with the result's alpha.
  PixelFloat expected = *source.Row<PixelFloat>(0);
  expected.alpha = rendered.alpha;
  EXPECT_EQ(std::memcmp(result.Row<PixelFloat>(0), &expected, sizeof expected), 0);
}

// The source is one pixel wide and the result two. The first pixel goes halfway from 0 to 200, and
// the second has no partner and keeps 200.
TEST(MixBlend, OnlyThePixelsBothWorldsHaveAreBlended) {
  OwnedWorld source = RowWorld<Pixel8>({{255, 0, 0, 0}}, 8);
  OwnedWorld result = RowWorld<Pixel8>({{255, 200, 200, 200}, {255, 200, 200, 200}}, 8);
  ASSERT_EQ(BlendWithSource(*source.record(), *result.record(), 0.5), 0);
  EXPECT_EQ(result.Row<Pixel8>(0)[0].red, 100);
  EXPECT_EQ(result.Row<Pixel8>(0)[1].red, 200);
}

// A refusal leaves the result's pixels as they were. The mix decides first: at 1 the call succeeds
// even with worlds of different depths.
TEST(MixBlend, WorldsOfTwoDepthsAreRefused) {
  OwnedWorld source = RowWorld<Pixel8>({{255, 0, 0, 0}}, 8);
  OwnedWorld result = RowWorld<Pixel16>({{32768, 9, 9, 9}}, 16);
  EXPECT_EQ(BlendWithSource(*source.record(), *result.record(), 0.5), ErrParameter);
  EXPECT_EQ(result.Row<Pixel16>(0)[0].red, 9);
  // At 1 there is nothing to blend, so nothing to refuse.
  EXPECT_EQ(BlendWithSource(*source.record(), *result.record(), 1.0), 0);
}

}  // namespace
}  // namespace tintora::host
