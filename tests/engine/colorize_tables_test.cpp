/*
 * Checks the colorize lookup tables, 8-bit and deep, against known entries, together with the
 * 8-bit hue ramp, the in-place deep conversion and the temporary memory a deep build takes.
 * Several tests go through ColorizeState, which resets a state, stores three amounts and runs both
 * builds; Entry8 and EntryDeep then gather one colour from the three channel tables. The work area
 * tests replace the allocator through a shared hook, so a state they need has to be built before
 * the hook is set, and the hook has to be cleared again afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "engine/adjust_state.h"
#include "engine/colorize_math.h"
#include "engine_test_support.h"
#include "kest/kest.h"
#include "plugin_base/work_area_testing.h"

namespace {

using Rgb3 = std::array<int, 3>;

Rgb3 Entry8(const AdjustState& s, int k) {
  return {s.colorizeTable8[0][k], s.colorizeTable8[1][k], s.colorizeTable8[2][k]};
}
Rgb3 EntryDeep(const AdjustState& s, int i) {
  return {s.colorizeTableDeep[0][i], s.colorizeTableDeep[1][i], s.colorizeTableDeep[2][i]};
}

// The amounts are stored after the reset, which would overwrite them, and before the builds, which
// turn them into tables.
std::unique_ptr<AdjustState> ColorizeState(int32_t hue, int32_t saturation, int32_t lightness) {
  auto state = std::make_unique<AdjustState>();
  ResetAdjustStateDefaults(*state);
  state->colorizeHue = hue;
  state->colorizeSaturation = saturation;
  state->colorizeLightness = lightness;
  // An EXPECT, because the ASSERT macros of GoogleTest return without a value and do not compile
  // in a function that returns one.
  EXPECT_EQ(BuildColorizeTablesDeep(*state), 0);
  BuildColorizeTables8(*state);
  return state;
}

struct Expected {
  int index;
  Rgb3 rgb;
};

struct Case {
  int32_t hue, saturation, lightness;
  std::vector<Expected> entries8;
  std::vector<Expected> entriesDeep;
};

// With hue 0 and saturation 25, deep entry 1024 stands for a quarter of full scale, 8192: red is
// 8192 * 1.25 = 10240, green and blue are 8192 * 0.75 = 6144. At entry 4096 the chroma has shrunk
// to nothing and the colour is white. At saturation 100, entry 2049 has lightness 16392, so the
// low channels are 2 * 16392 - 32768 = 16.
TEST(ColorizeTables, DocumentedEntries) {
  const Case cases[] = {
      {0,
       25,
       0,
       {{0, {0, 0, 0}}, {64, {80, 49, 49}}, {128, {160, 97, 97}}, {255, {255, 255, 255}}},
       {{0, {0, 0, 0}},
        {1024, {10240, 6144, 6144}},
        {2048, {20480, 12288, 12288}},
        {4096, {32768, 32768, 32768}}}},
      {0,
       100,
       0,
       {{127, {255, 0, 0}}, {128, {255, 0, 0}}, {129, {255, 3, 3}}, {64, {128, 0, 0}}},
       {{2048, {32768, 0, 0}}, {2049, {32768, 16, 16}}}},
      {30, 100, 0, {{127, {255, 126, 0}}}, {{2048, {32768, 16384, 0}}}},
      {120, 100, 0, {{127, {0, 255, 0}}}, {}},
      {240, 100, 0, {{127, {0, 0, 255}}}, {}},
      {0, 25, 50, {{0, {159, 96, 96}}, {128, {207, 176, 176}}, {255, {255, 255, 255}}}, {}},
  };
  for (const Case& c : cases) {
    auto state = ColorizeState(c.hue, c.saturation, c.lightness);
    for (const Expected& e : c.entries8) {
      EXPECT_EQ(Entry8(*state, e.index), e.rgb)
          << c.hue << "/" << c.saturation << "/" << c.lightness << " 8-bit entry " << e.index;
    }
    for (const Expected& e : c.entriesDeep) {
      EXPECT_EQ(EntryDeep(*state, e.index), e.rgb)
          << c.hue << "/" << c.saturation << "/" << c.lightness << " deep entry " << e.index;
    }
  }
}

// Without chroma the hue of 200 must not show: the three channels equal the lightness curve at the
// same index, in both depths.
TEST(ColorizeTables, SaturationZeroGivesGreyTablesFollowingTheCurve) {
  auto state = ColorizeState(200, 0, -30);
  for (int k = 0; k < 256; ++k) {
    const int l = state->lightnessCurve8[k];
    ASSERT_EQ(Entry8(*state, k), (Rgb3{l, l, l})) << k;
  }
  for (int i = 0; i < DeepCurveSize; ++i) {
    const int l = state->lightnessCurveDeep[i];
    ASSERT_EQ(EntryDeep(*state, i), (Rgb3{l, l, l})) << i;
  }
}

TEST(ColorizeTables, BuildsSetTheirDepthAndLeaveAmountsAsStored) {
  auto state = std::make_unique<AdjustState>();
  ResetAdjustStateDefaults(*state);
  state->colorizeHue = -240;
  state->colorizeSaturation = 150;
  // The amounts lie outside their domains, so a build that wrote its clamped or wrapped values
  // back into the state would fail the checks below.
  state->colorizeLightness = INT32_MIN;
  BuildColorizeTables8(*state);
  EXPECT_EQ(state->tableDepth, 8);
  ASSERT_EQ(BuildColorizeTablesDeep(*state), 0);
  EXPECT_EQ(state->tableDepth, 16);
  EXPECT_EQ(state->colorizeHue, -240);
  EXPECT_EQ(state->colorizeSaturation, 150);
  EXPECT_EQ(state->colorizeLightness, INT32_MIN);
}

// Hue any integer, saturation and lightness beyond their sliders: the
// builds use the amounts wrapped and clamped into their domains.
TEST(ColorizeTables, AmountsOutsideTheirDomainBuildLikeTheirSanitisedValues) {
  struct Pair {
    int32_t hue, saturation, lightness;
    int32_t saneHue, saneSaturation, saneLightness;
  };
  // Hue wraps into 0 to 359 while saturation is held to 0..100 and lightness to -100..100.
  // INT32_MIN leaves a remainder of -128 when divided by 360, and -128 + 360 = 232.
  const Pair pairs[] = {{480, 150, -500, 120, 100, -100},
                        {-240, INT32_MAX, 40, 120, 100, 40},
                        {INT32_MIN, -5, INT32_MAX, 232, 0, 100},
                        {359 + 3600, 60, 101, 359, 60, 100}};
  for (const Pair& p : pairs) {
    auto stray = ColorizeState(p.hue, p.saturation, p.lightness);
    auto sane = ColorizeState(p.saneHue, p.saneSaturation, p.saneLightness);
    EXPECT_EQ(std::memcmp(stray->colorizeTable8, sane->colorizeTable8, sizeof sane->colorizeTable8),
              0)
        << p.hue;
    EXPECT_EQ(std::memcmp(stray->colorizeTableDeep, sane->colorizeTableDeep,
                          sizeof sane->colorizeTableDeep),
              0)
        << p.hue;
  }
}

TEST(HueRamp8, IsSymmetricWithItsDocumentedEdge) {
  // Starts at 1 because the mirror of 0 would be 256, one past the last index looked at here.
  for (int k = 1; k < 256; ++k) ASSERT_EQ(HueRamp8[k], HueRamp8[256 - k]) << k;
  // Only the first number of each triple is compared; the other two are zero-filled. The mirror
  // pairs add up to 256, such as 44 and 212, both 244.
  const Expected entries[] = {{0, {255}}, {43, {255}}, {44, {244}}, {64, {126}},  {84, {7}},
                              {85, {0}},  {171, {0}},  {172, {7}},  {212, {244}}, {213, {255}}};
  for (const Expected& e : entries) EXPECT_EQ(HueRamp8[e.index], e.rgb[0]) << e.index;
}

TEST(HslToRgbDeep, ConvertsInPlaceAndIgnoresCountsBelowOne) {
  // Hue 4096 is a sixth of the 24576 steps in a turn, at full saturation and half lightness, which
  // gives yellow. The x values 7 and 9 are markers: a converted entry has its x set to 0, so they
  // show which entries were touched.
  ColorizeEntryDeep entries[2] = {{7, {4096, 32768, 16384}}, {9, {1, 2, 3}}};
  HslToRgbDeep(entries, 0);
  HslToRgbDeep(entries, -3);
  EXPECT_EQ(entries[0].x, 7);
  HslToRgbDeep(entries, 1);
  EXPECT_EQ(entries[0].x, 0);
  // Yellow: red and green full, blue none.
  EXPECT_EQ((Rgb3{entries[0].values[0], entries[0].values[1], entries[0].values[2]}),
            (Rgb3{32768, 32768, 0}));
  EXPECT_EQ(entries[1].x, 9);  // beyond the count: untouched
}

// The allocator hook of the shell: fail, throw, or record the size asked for.
size_t requestedBytes = 0;
void* FailingAllocator(size_t) {
  return nullptr;
}
void* ThrowingAllocator(size_t) {
  throw std::runtime_error("host heap unavailable");
}
void* RecordingAllocator(size_t bytes) {
  requestedBytes = bytes;
  // Memory from array new has to be released by the matching array delete.
  return ::operator new[](bytes);
}

class DeepColorizeWorkArea : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so a replaced allocator does not leak into later
  // tests.
  void TearDown() override { SetWorkAreaAllocatorForTesting(nullptr); }
};

TEST_F(DeepColorizeWorkArea, IsTakenAndGivenBackWithTheAccountingTold) {
  auto state = ColorizeState(0, 25, 0);
  // Set after ColorizeState, whose own deep build would otherwise be recorded as well.
  SetWorkAreaAllocatorForTesting(RecordingAllocator);
  const Kest_AllocationAccount before = Kest_ReadAllocationAccount();
  ASSERT_EQ(BuildColorizeTablesDeep(*state), 0);
  const Kest_AllocationAccount after = Kest_ReadAllocationAccount();
  // 32776 is 4097 * 8, eight bytes for each deep table position from 0 to 4096.
  EXPECT_EQ(requestedBytes, 32776u);
  EXPECT_EQ(after.takes, before.takes + 1);
  EXPECT_EQ(after.gives, before.gives + 1);
  EXPECT_EQ(after.bytesInUse, before.bytesInUse);
}

TEST_F(DeepColorizeWorkArea, FailureLeavesTheStateUntouchedAndReturnsTheError) {
  struct Failure {
    WorkAreaAllocator allocator;
    int32_t error;
  };
  const Failure failures[] = {{FailingAllocator, ErrOutOfMemory},
                              {ThrowingAllocator, ErrHostService}};
  for (const Failure& f : failures) {
    auto state = ColorizeState(0, 25, 0);
    BuildTables8(*state);  // tableDepth 8
    // New amounts make the finished tables stale, so even a partly completed rebuild would change
    // bytes and be caught by the comparison.
    state->colorizeHue = 200;
    state->colorizeSaturation = 80;
    state->colorizeLightness = 30;
    auto before = std::make_unique<AdjustState>();
    // Copies raw bytes, padding included, so that the memcmp below compares like with like.
    std::memcpy(before.get(), state.get(), sizeof(AdjustState));
    const Kest_AllocationAccount accountBefore = Kest_ReadAllocationAccount();

    SetWorkAreaAllocatorForTesting(f.allocator);
    EXPECT_EQ(BuildColorizeTablesDeep(*state), f.error);
    // Cleared inside the loop because the next round starts with ColorizeState, which expects its
    // deep build to succeed.
    SetWorkAreaAllocatorForTesting(nullptr);

    EXPECT_EQ(std::memcmp(state.get(), before.get(), sizeof(AdjustState)), 0);
    EXPECT_EQ(state->tableDepth, 8);
    const Kest_AllocationAccount accountAfter = Kest_ReadAllocationAccount();
    EXPECT_EQ(accountAfter.takes, accountBefore.takes);
    EXPECT_EQ(accountAfter.gives, accountBefore.gives);
  }
}

}  // namespace
