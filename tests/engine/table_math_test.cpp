/*
 * Tests the arithmetic that turns slider amounts into table entries: factors, shifts and terms
 * first, then endpoint positions, ramps, range profiles and lightness curves. These build on each
 * other, as hue shifts rest on the reduced hue and a range profile is drawn between endpoint
 * positions. The expected numbers fix the rounding of each function, which is not the same
 * everywhere, so changing a rounding rule breaks cases here. Amounts up to INT32_MIN and INT32_MAX
 * must reduce or clamp without overflowing.
 */
#include "engine/table_math.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

struct Conversion {
  int32_t amount;
  int32_t expected;
};

// 256 is the neutral factor. Negative amounts fall to 0 at -100, while positive ones climb ever
// more steeply: 50 gives 510, 99 already 16320.
TEST(SaturationFactor, DocumentedValuesAndOutOfDomainAmounts) {
  const Conversion cases[] = {
      {-100, 0},
      {-50, 128},
      {-1, 254},
      {0, 256},
      {1, 258},
      {50, 510},
      {99, 16320},
      {100, 32767},
      // Beyond the sliders: held at the ends instead of dividing by 255 - t <= 0.
      {101, 32767},
      {INT32_MAX, 32767},
      {-101, 0},
      {INT32_MIN, 0},
  };
  for (const Conversion& c : cases) EXPECT_EQ(SaturationFactor(c.amount), c.expected) << c.amount;
}

// Reduction keeps the remainder within -180 to 180 and leaves both ends as they are, so 180 and
// -180 stay distinct. A turn is 1530 steps in 8 bits and 24576 in deep: 90 degrees is 382.5,
// rounded to 383, and exactly 6144. 181 first becomes -179, then -760.75, rounded to -761.
TEST(HueConversions, ReductionAndShiftsForAnyInteger) {
  const Conversion reduced[] = {{180, 180}, {-180, -180},     {181, -179},      {-181, 179},
                                {540, 180}, {-540, -180},     {720, 0},         {361, 1},
                                {-361, -1}, {INT32_MAX, 127}, {INT32_MIN, -128}};
  for (const Conversion& c : reduced) EXPECT_EQ(ReduceHue(c.amount), c.expected) << c.amount;

  const Conversion shift8[] = {{1, 4}, {90, 383}, {180, 765}, {-180, -765}, {181, -761}, {0, 0}};
  for (const Conversion& c : shift8) EXPECT_EQ(HueShift8(c.amount), c.expected) << c.amount;

  const Conversion shiftDeep[] = {{1, 68}, {90, 6144}, {180, 12288}, {-180, -12288}, {0, 0}};
  for (const Conversion& c : shiftDeep) EXPECT_EQ(HueShiftDeep(c.amount), c.expected) << c.amount;

  // Extreme amounts reduce first and so stay within half a turn.
  EXPECT_EQ(HueShift8(INT32_MIN), HueShift8(-128));
  EXPECT_EQ(HueShiftDeep(INT32_MAX), HueShiftDeep(127));
}

// One degree of the slider is 81.92. The results fit adding a half and cutting toward zero, which
// is why the two signs differ: 82.42 becomes 82, but -81.42 becomes -81, and -8191.5 becomes
// -8191.
TEST(LightnessTerm, RoundsAndClamps) {
  const Conversion cases[] = {{100, 8192}, {-100, -8191}, {1, 82},           {-1, -81},
                              {0, 0},      {1000, 8192},  {INT32_MIN, -8191}};
  for (const Conversion& c : cases) EXPECT_EQ(LightnessTerm(c.amount), c.expected) << c.amount;
}

// The result is what must be added to the range factor to reach the product, not the product
// itself. At -100 the product is 0, so the term is -510 and cancels the range factor of 510.
TEST(SaturationTerm, IsTheMasterFactorTimesTheRangeFactor) {
  EXPECT_EQ(SaturationTerm(50, 256), 254);  // 256 + 254 = 510
  EXPECT_EQ(SaturationTerm(0, 510), 0);
  EXPECT_EQ(SaturationTerm(-100, 510), -510);
  EXPECT_EQ(SaturationTerm(100, 32767), 32767);  // held below the table limit
}

// Degree 359 lands on the last position, 1529 or 1536, and the others scale in proportion: 45 *
// 1529 / 359 = 191.7 gives 192, and 45 * 1536 / 359 = 192.5 gives 193. Degree 360 wraps to 0
// first.
TEST(EndpointPositions, MapDegreesOntoBothCirclesAndWrapStrayValues) {
  const Conversion positions8[] = {{0, 0},
                                   {15, 64},
                                   {45, 192},
                                   {75, 319},
                                   {180, 767},
                                   {315, 1342},
                                   {345, 1469},
                                   {359, 1529},
                                   {360, 0},
                                   {-1, 1529},
                                   {INT32_MIN, EndpointPosition8(232)}};
  for (const Conversion& c : positions8)
    EXPECT_EQ(EndpointPosition8(c.amount), c.expected) << c.amount;

  const Conversion positionsDeep[] = {{0, 0},      {15, 64},    {45, 193},
                                      {180, 770},  {315, 1348}, {345, 1476},
                                      {359, 1536}, {719, 1536}, {-360, 0}};
  for (const Conversion& c : positionsDeep) {
    EXPECT_EQ(EndpointPositionDeep(c.amount), c.expected) << c.amount;
  }
}

// Both ends are inclusive, and positions outside the span keep their -1.
TEST(Ramp, RoundsHalvesAwayFromZeroAndHitsBothEnds) {
  std::vector<int32_t> out(10, -1);
  Ramp(2, 6, 0, 10, 10, out.data());  // steps of 2.5
  EXPECT_EQ(out, (std::vector<int32_t>{-1, -1, 0, 3, 5, 8, 10, -1, -1, -1}));

  std::fill(out.begin(), out.end(), -1);
  Ramp(2, 6, 0, -10, 10, out.data());
  EXPECT_EQ(out, (std::vector<int32_t>{-1, -1, 0, -3, -5, -8, -10, -1, -1, -1}));

  // Forward across the end of the circle.
  std::fill(out.begin(), out.end(), -1);
  Ramp(8, 1, 4, 0, 10, out.data());
  // The span 8, 9, 0, 1 has three steps, so 4 falls through 2.67 and 1.33 to 0, rounded to 3 and
  // 1.
  EXPECT_EQ(out, (std::vector<int32_t>{1, 0, -1, -1, -1, -1, -1, -1, 4, 3}));

  std::fill(out.begin(), out.end(), -1);
  // A span of a single position has no steps to divide by; it takes the start value.
  Ramp(5, 5, 7, 9, 10, out.data());
  EXPECT_EQ(out[5], 7);
}

// The four endpoints are the start of the rise, the start and end of the plateau, and the end of
// the fall. With height 6 the profile is 0 at position 10, 3 at 11, 6 from 0 to 2, 3 at 3 and 0 at
// 4. It is added to what the table holds, and the sum is clamped: 95 + 6 becomes 100.
TEST(AddRangeProfile, TrapezoidWrappingAndClamping) {
  std::vector<int32_t> table(12, 0);
  const int32_t endpoints[4] = {10, 0, 2, 4};  // rises across the end of the circle
  AddRangeProfile(table.data(), 12, 6, endpoints, -100, 100);
  EXPECT_EQ(table, (std::vector<int32_t>{6, 6, 6, 3, 0, 0, 0, 0, 0, 0, 0, 3}));

  std::vector<int32_t> clamped(12, 95);
  AddRangeProfile(clamped.data(), 12, 6, endpoints, -100, 100);
  EXPECT_EQ(clamped, (std::vector<int32_t>{100, 100, 100, 98, 95, 95, 95, 95, 95, 95, 95, 98}));

  std::vector<int32_t> untouched(12, 5);
  AddRangeProfile(untouched.data(), 12, 0, endpoints, 0, 1);  // zero height: not even clamped
  EXPECT_EQ(untouched, std::vector<int32_t>(12, 5));
}

// The fall from 9 round to 3 takes six steps of 2, so position 0 holds 6 and position 2 holds 2.
TEST(AddRangeProfile, FalloffStartEqualToFalloffEndCoversTheWholeCircle) {
  std::vector<int32_t> table(12, 0);
  const int32_t endpoints[4] = {3, 5, 9, 3};
  AddRangeProfile(table.data(), 12, 12, endpoints, -100, 100);
  EXPECT_EQ(table, (std::vector<int32_t>{6, 4, 2, 0, 6, 12, 12, 12, 12, 12, 10, 8}));

  // With the plateau ending at the shared endpoint, that position is visited
  // at both ends of the span and receives the height twice.
  std::vector<int32_t> twice(12, 0);
  const int32_t plateauEnd[4] = {3, 6, 3, 3};
  AddRangeProfile(twice.data(), 12, 10, plateauEnd, -100, 100);
  EXPECT_EQ(twice[3], 20);
  EXPECT_EQ(twice[6], 10);
}

// Rise, plateau and fall collapse onto position 100, which must gain the height of 50 once, 7 + 50
// = 57, and not once per part.
TEST(AddRangeProfile, SinglePointRangeAffectsOnlyThatPosition) {
  std::vector<int32_t> table(1537, 7);
  const int32_t endpoints[4] = {100, 100, 100, 100};
  AddRangeProfile(table.data(), 1537, 50, endpoints, -100, 100);
  std::vector<int32_t> expected(1537, 7);
  expected[100] = 57;
  EXPECT_EQ(table, expected);
}

// A positive amount moves each value toward full scale, a negative one toward 0, and the change is
// cut to a whole number. At 50, entry 0 gains 127 of 127.5; at -50, entry 255 loses 127 and ends
// at 128.
TEST(LightnessCurves, DocumentedValuesAndAmountsBeyondTheSliders) {
  uint8_t curve8[256];
  BuildLightnessCurve8(curve8, 50);
  EXPECT_EQ((std::array<int, 3>{curve8[0], curve8[128], curve8[255]}),
            (std::array<int, 3>{127, 191, 255}));
  BuildLightnessCurve8(curve8, -50);
  EXPECT_EQ((std::array<int, 3>{curve8[0], curve8[128], curve8[255]}),
            (std::array<int, 3>{0, 64, 128}));
  for (int32_t amount : {100, 101, INT32_MAX}) {
    BuildLightnessCurve8(curve8, amount);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(curve8[i], 255) << amount << " " << i;
  }
  for (int32_t amount : {-100, -101, INT32_MIN}) {
    BuildLightnessCurve8(curve8, amount);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(curve8[i], 0) << amount << " " << i;
  }

  std::vector<uint16_t> deep(4097);
  BuildLightnessCurveDeep(deep.data(), 50, 32768);
  EXPECT_EQ((std::array<int, 3>{deep[0], deep[2048], deep[4096]}),
            (std::array<int, 3>{16384, 24576, 32768}));
  BuildLightnessCurveDeep(deep.data(), -50, 32768);
  EXPECT_EQ((std::array<int, 3>{deep[0], deep[2048], deep[4096]}),
            (std::array<int, 3>{0, 8192, 16384}));
  BuildLightnessCurveDeep(deep.data(), 1, 32768);
  // One percent of 32768 is 327.68, cut to 327. Entry 1 stands for 8 and gains 327.6, so 335.6 is
  // cut to 335.
  EXPECT_EQ(deep[0], 327);
  EXPECT_EQ(deep[1], 335);
  for (int32_t amount : {100, 250, INT32_MAX}) {
    BuildLightnessCurveDeep(deep.data(), amount, 32768);
    EXPECT_EQ(deep, std::vector<uint16_t>(4097, 32768)) << amount;
  }
  for (int32_t amount : {-100, -250, INT32_MIN}) {
    BuildLightnessCurveDeep(deep.data(), amount, 32768);
    EXPECT_EQ(deep, std::vector<uint16_t>(4097, 0)) << amount;
  }
}

}  // namespace
