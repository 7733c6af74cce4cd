/*
 * Checks the lookup tables that turn hue, saturation and lightness settings into per-hue
 * adjustments, in an 8-bit and a deep form. A test fills an AdjustState, runs one or more builds
 * on it and then reads table entries at chosen hue positions. The 8-bit circle has 1530 positions;
 * the deep one has 24576 units, with a table entry for every 16 of them. The expected numbers fix
 * how ranges ramp, add up, wrap and clamp.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "engine/adjust_state.h"
#include "engine_test_support.h"

namespace {

constexpr int Reds = 0, Yellows = 1;

// The shift the 8-bit hue table gives position k.
int32_t Shift8(const AdjustState& s, int k) {
  // Adding a full turn first keeps the remainder from going negative where the entry has wrapped:
  // for position 1529 with entry 509 it gives 510.
  return (s.hueTable8[k] - k + 1530) % 1530;
}
int32_t ShiftDeep(const AdjustState& s, int i) {
  return (s.hueTableDeep[i] - 16 * i + 2 * 24576) % 24576;
}

// Sets only the defaults; a test has to run a build before it reads tables from this state.
std::unique_ptr<AdjustState> DefaultState() {
  auto state = std::make_unique<AdjustState>();
  ResetAdjustStateDefaults(*state);
  return state;
}

TEST(AdjustState, DefaultsAndSetUpState) {
  auto state = MakeSetUpState();
  EXPECT_EQ(state->channelControl, 1);
  EXPECT_EQ(state->master.hue, 0);
  EXPECT_EQ(state->master.saturation, 0);
  EXPECT_EQ(state->master.lightness, 0);
  EXPECT_EQ(state->colorize, 0);
  // Reds runs through 0, so its start is larger than its end. Each range's falling edge is the
  // next one's rising edge, as with 15 to 45 for Reds and Yellows.
  EXPECT_EQ(state->tableDepth, 8);
  const int32_t endpoints[6][4] = {{315, 345, 15, 45},   {15, 45, 75, 105},
                                   {75, 105, 135, 165},  {135, 165, 195, 225},
                                   {195, 225, 255, 285}, {255, 285, 315, 345}};
  for (int r = 0; r < RangeCount; ++r) {
    const ColorRange& range = state->ranges[r];
    EXPECT_EQ(range.falloffStart, endpoints[r][0]);
    EXPECT_EQ(range.rangeStart, endpoints[r][1]);
    EXPECT_EQ(range.rangeEnd, endpoints[r][2]);
    EXPECT_EQ(range.falloffEnd, endpoints[r][3]);
    // The combined bits are zero only if all three amounts are zero, negative ones included.
    EXPECT_EQ(range.hue | range.saturation | range.lightness, 0);
  }
}

TEST(AdjustTables, AllAmountsZeroGiveIdentityTables) {
  auto state = MakeSetUpState();
  for (int k = 0; k < HueTableSize; ++k) {
    // Entries past the end of the circle are expected to be 0. In the saturation tables 256 is the
    // factor that changes nothing.
    ASSERT_EQ(state->hueTable8[k], k < 1530 ? k : 0) << k;
    ASSERT_EQ(state->hueTableDeep[k], k < 1536 ? 16 * k : 0) << k;
    ASSERT_EQ(state->saturationTable8[k], 256);
    ASSERT_EQ(state->saturationTableDeep[k], 256);
    ASSERT_EQ(state->lightnessTable8[k], 0);
    ASSERT_EQ(state->lightnessTableDeep[k], 0);
  }
  for (int i = 0; i < 256; ++i) ASSERT_EQ(state->lightnessCurve8[i], i);
  for (int i = 0; i < DeepCurveSize; ++i) ASSERT_EQ(state->lightnessCurveDeep[i], 8 * i);
}

// Whether the curves just built change nothing, read from the curves.
bool Curve8IsIdentity(const AdjustState& s) {
  for (int i = 0; i < 256; ++i) {
    if (s.lightnessCurve8[i] != i) return false;
  }
  return true;
}
bool CurveDeepIsIdentity(const AdjustState& s) {
  for (int i = 0; i < DeepCurveSize; ++i) {
    if (s.lightnessCurveDeep[i] != 8 * i) return false;
  }
  return true;
}

// Every build that writes a lightness curve records whether it is the
// identity, so that the kernels need not look.
TEST(AdjustTables, CurveIdentityIsRecordedWithTheCurve) {
  auto state = DefaultState();
  // The list ends with 0 again, so the flags must also return to 1 after curves that were not the
  // identity.
  for (int32_t lightness : {0, 1, -1, 37, 100, -100, 0}) {
    state->master.lightness = lightness;
    BuildTables8(*state);
    BuildTablesDeep(*state);
    EXPECT_EQ(state->lightnessCurve8Identity, Curve8IsIdentity(*state) ? 1 : 0) << lightness;
    EXPECT_EQ(state->lightnessCurveDeepIdentity, CurveDeepIsIdentity(*state) ? 1 : 0) << lightness;
    // The comparison above only shows that flag and curve agree. These two cases also fix which
    // answer is right.
    if (lightness == 0) {
      EXPECT_EQ(state->lightnessCurve8Identity & state->lightnessCurveDeepIdentity, 1);
    }
    if (lightness == 100) {
      EXPECT_EQ(state->lightnessCurve8Identity | state->lightnessCurveDeepIdentity, 0);
    }

    // The colorize builds write the same curves, so they must set the flags anew. Here lightness
    // 37 becomes 63 and 0 becomes 100.
    state->colorizeLightness = 100 - lightness;
    BuildColorizeTables8(*state);
    ASSERT_EQ(BuildColorizeTablesDeep(*state), 0);
    EXPECT_EQ(state->lightnessCurve8Identity, Curve8IsIdentity(*state) ? 1 : 0) << lightness;
    EXPECT_EQ(state->lightnessCurveDeepIdentity, CurveDeepIsIdentity(*state) ? 1 : 0) << lightness;
  }
}

// The depth is that of the latest build; running the deep one first shows that the 8-bit build
// sets it back.
TEST(AdjustTables, BuildsSetTheirDepth) {
  auto state = DefaultState();
  BuildTablesDeep(*state);
  EXPECT_EQ(state->tableDepth, 16);
  BuildTables8(*state);
  EXPECT_EQ(state->tableDepth, 8);
}

TEST(AdjustTables, MasterHue120SendsRedToGreen) {
  auto state = DefaultState();
  state->master.hue = 120;
  BuildTables8(*state);
  // 120 degrees is 120 * 1530 / 360 = 510 positions; from 1529 that gives 2039, which wraps to
  // 509.
  EXPECT_EQ(state->hueTable8[0], 510);
  EXPECT_EQ(state->hueTable8[1529], 509);
}

// 30 degrees is 127.5 of the 1530 positions, stored as 128. The shift climbs from 1342 to 1469,
// stays level across red at 0 up to 64, and falls to nothing at 192.
TEST(AdjustTables, RedsHue30Profile) {
  auto state = DefaultState();
  state->ranges[Reds].hue = 30;
  BuildTables8(*state);
  BuildTablesDeep(*state);

  struct At {
    int position;
    int32_t shift;
  };
  const At at8[] = {{1341, 0}, {1342, 0}, {1405, 63}, {1406, 65}, {1469, 128}, {1529, 128},
                    {0, 128},  {64, 128}, {128, 64},  {192, 0},   {193, 0}};
  for (const At& a : at8) EXPECT_EQ(Shift8(*state, a.position), a.shift) << a.position;
  // The level part crosses the end of the circle, so k runs on to 1594 and is reduced to position
  // 64.
  for (int k = 1469; k < 1530 + 65; ++k) ASSERT_EQ(Shift8(*state, k % 1530), 128) << k;

  // In deep units 30 degrees is 30 * 24576 / 360 = 2048. The rising edge takes 128 entries at 16
  // each, so 64 entries after 1348 the shift is 1024.
  const At atDeep[] = {{1348, 0}, {1412, 1024}, {1476, 2048}, {1536, 2048},
                       {0, 2048}, {64, 2048},   {129, 1016},  {193, 0}};
  for (const At& a : atDeep) EXPECT_EQ(ShiftDeep(*state, a.position), a.shift) << a.position;
}

TEST(AdjustTables, RedsSaturation50Profile) {
  auto state = DefaultState();
  state->ranges[Reds].saturation = 50;
  BuildTables8(*state);
  const int32_t* s = state->saturationTable8;
  EXPECT_EQ(s[1342], 256);
  // The edges blend the factor between 256 and 510, whose middle is 383; position 1405 is just
  // short of halfway up.
  EXPECT_EQ(s[1405], 382);
  for (int k = 1469; k < 1530 + 65; ++k) ASSERT_EQ(s[k % 1530], 510) << k;
  EXPECT_EQ(s[128], 383);
  EXPECT_EQ(s[192], 256);
  EXPECT_EQ(s[700], 256);
}

TEST(AdjustTables, RedsAndYellowsLightnessEdgesAddUp) {
  auto state = DefaultState();
  state->ranges[Reds].lightness = 100;
  state->ranges[Yellows].lightness = 100;
  BuildTables8(*state);
  // Reds falls over the same positions where Yellows rises, so the two shares add up to the full
  // 8192 throughout.
  for (int k = 64; k <= 192; ++k) ASSERT_EQ(state->lightnessTable8[k], 8192) << k;
  // Yellows starts to fall here: 8128 is one step of 8192 / 128 = 64 below full.
  EXPECT_EQ(state->lightnessTable8[320], 8128);
}

// At position 64 the master and both ranges ask for 180 degrees each. In deep units that is 3 *
// 12288 = 36864, which stops at 32767 and leaves 8191 after one turn. In 8-bit units 3 * 765 =
// 2295 is kept and leaves 765.
TEST(AdjustTables, DeepHueShiftClampsWhereTheEightBitOneDoesNot) {
  auto state = DefaultState();
  state->master.hue = 180;
  state->ranges[Reds] = ColorRange{300, 330, 30, 60, 180, 0, 0};
  state->ranges[Yellows] = ColorRange{330, 0, 60, 90, 180, 0, 0};
  BuildTablesDeep(*state);
  BuildTables8(*state);
  EXPECT_EQ(state->hueTableDeep[64], 1024 + 8191);  // 120 degrees on
  EXPECT_EQ(state->hueTable8[64], 64 + 765);        // 180 degrees on
}

TEST(AdjustTables, RangeWithoutAmountsChangesNothing) {
  auto state = MakeSetUpState();
  auto reference = MakeSetUpState();
  // These endpoints are out of order, which must not matter while the amounts are zero.
  state->ranges[2] = ColorRange{10, 300, 20, 10, 0, 0, 0};
  BuildTables8(*state);
  BuildTablesDeep(*state);
  EXPECT_EQ(std::memcmp(state->hueTable8, reference->hueTable8, sizeof state->hueTable8), 0);
  EXPECT_EQ(std::memcmp(state->hueTableDeep, reference->hueTableDeep, sizeof state->hueTableDeep),
            0);
}

// Values a loaded or interpolated settings value may hold: the build uses
// them clamped or wrapped and leaves the stored values as they were.
TEST(AdjustTables, AmountsAndEndpointsOutsideTheirDomainBuildLikeTheirSanitisedValues) {
  auto stray = DefaultState();
  stray->master = HslAmounts{INT32_MIN, 180, INT32_MAX};
  stray->ranges[Reds] = ColorRange{315 - 720, 345 + 360, 15 - 360, 45 + 3600, 30, 101, -400};
  stray->ranges[Yellows] = ColorRange{15, 45, 75, 105, INT32_MAX, INT32_MAX, INT32_MIN};

  auto sane = DefaultState();
  // Hues wrap by whole turns and are not clamped: INT32_MIN leaves -128 and INT32_MAX leaves 127
  // after division by 360. Saturation and lightness are clamped to 100 either way.
  sane->master = HslAmounts{-128, 100, 100};
  sane->ranges[Reds] = ColorRange{315, 345, 15, 45, 30, 100, -100};
  sane->ranges[Yellows] = ColorRange{15, 45, 75, 105, 127, 100, -100};

  for (auto* build : {&BuildTables8, &BuildTablesDeep}) {
    build(*stray);
    build(*sane);
    // This compares six tables' worth of bytes from hueTable8 onwards, so what it covers depends
    // on the order of the members in AdjustState.
    EXPECT_EQ(std::memcmp(stray->hueTable8, sane->hueTable8, 6 * sizeof stray->hueTable8), 0);
    EXPECT_EQ(
        std::memcmp(stray->lightnessCurve8, sane->lightnessCurve8, sizeof sane->lightnessCurve8),
        0);
    EXPECT_EQ(std::memcmp(stray->lightnessCurveDeep, sane->lightnessCurveDeep,
                          sizeof sane->lightnessCurveDeep),
              0);
  }
  EXPECT_EQ(stray->master.saturation, 180);
  EXPECT_EQ(stray->ranges[Reds].falloffEnd, 45 + 3600);
  for (int k = 0; k < HueTableSize; ++k) {
    // Even with stray amounts added together the factors must stay between 0 and 32767.
    ASSERT_LE(stray->saturationTable8[k], 32767);
    ASSERT_GE(stray->saturationTableDeep[k], 0);
    // The master lightness counts as 100, which makes the whole curve white. The remainder keeps k
    // within the curve's 256 entries.
    ASSERT_EQ(stray->lightnessCurve8[k % 256], 255);
  }
}

}  // namespace
