/*
 * Draws the control through the host and compares the pixels of its two hue bars and the handles
 * between them. Parameters are edited or a preset is loaded first, then a draw paints the surface,
 * which the tests read back. Expected colours are exact, so the bit depth of the output world
 * matters. The closing tests make the drawing fail and check that the error reaches the caller
 * with suites, pens and paths all given back.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "control_fixture.h"

namespace {

using tintora::host::ControlHost;
using tintora::host::PanelBackground;
using tintora::host::Rgba8;
using tintora::host::ThemeColour;
using tintora::host::WriteFlattenedField;

constexpr int32_t InputRow = 6;    // inside the input bar, below its outline
constexpr int32_t OutputRow = 30;  // inside the output bar
constexpr Rgba8 Black = {0, 0, 0, 255};

// Uses the kit's own channel conversion, so drawn pixels can be compared for exact equality.
Rgba8 Theme() {
  return {tintora::host::ColourChannel8(ThemeColour.red),
          tintora::host::ColourChannel8(ThemeColour.green),
          tintora::host::ColourChannel8(ThemeColour.blue), 255};
}

// Columns of row `y` in the theme colour.
std::set<int32_t> ThemeColumns(ControlHost& control, int32_t y) {
  // Returning the full set of columns lets a test catch stray pixels as well as missing ones.
  std::set<int32_t> columns;
  for (int32_t x = 0; x < control.Surface().Width(); ++x) {
    if (control.Surface().PixelAt(x, y) == Theme()) columns.insert(x);
  }
  return columns;
}

// Both ends are included; `from` above `to` gives an empty set.
std::set<int32_t> Span(int32_t from, int32_t to) {
  std::set<int32_t> columns;
  for (int32_t x = from; x <= to; ++x) columns.insert(x);
  return columns;
}

std::set<int32_t> Union(std::vector<std::set<int32_t>> parts) {
  std::set<int32_t> all;
  for (const auto& part : parts) all.insert(part.begin(), part.end());
  return all;
}

TEST_F(ControlTest, InputBarShowsTheHueCircleWithRedInTheMiddle) {
  // Pure red falls between columns 127 and 128: the first leans slightly to blue, the second to
  // green. Column 0 belongs to the outline, so the samples start at 1. The two depths differ by a
  // few steps, such as blue 2 against 8 at column 127.
  const struct {
    int bits;
    int32_t column;
    Rgba8 colour;
  } cases[] = {
      {8, 1, {0, 247, 255, 255}},   {8, 127, {255, 0, 2, 255}},  {8, 128, {255, 4, 0, 255}},
      {8, 255, {0, 253, 255, 255}}, {16, 1, {0, 251, 255, 255}}, {16, 127, {255, 0, 8, 255}},
      {16, 128, {255, 4, 0, 255}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(control->Draw(OutputWorld(c.bits)).outcome.error, 0);
    EXPECT_EQ(Pixel(c.column, InputRow), c.colour) << c.bits << " bits, column " << c.column;
  }
}

TEST_F(ControlTest, BarsHaveABlackOutline) {
  ASSERT_EQ(control->Draw().outcome.error, 0);
  for (int32_t x : {0, 1, 128, 255}) {
    EXPECT_EQ(Pixel(x, 2), Black) << x;
    EXPECT_EQ(Pixel(x, 12), Black) << x;
    EXPECT_EQ(Pixel(x, 26), Black) << x;
    EXPECT_EQ(Pixel(x, 36), Black) << x;
  }
  for (int32_t y : {3, 11, 27, 35}) EXPECT_EQ(Pixel(0, y), Black) << y;
  // Rows 1 and 13 lie just outside the upper bar's outline, so a line that is too thick would show
  // here.
  EXPECT_EQ(Pixel(1, 1), PanelBackground);
  EXPECT_EQ(Pixel(1, 13), PanelBackground);
}

TEST_F(ControlTest, OutputBarFollowsAMasterHueShift) {
  // Slider values are fixed point with 16 fraction bits, so this is 120 degrees. The shift passes
  // each channel on by one place: the input (255, 4, 0) at column 128 becomes (0, 255, 4).
  ASSERT_EQ(Edit(3, 120 * 65536).error, 0);
  ASSERT_EQ(control->Draw().outcome.error, 0);
  // Red turns green, green (a little past it) blue.
  EXPECT_EQ(Pixel(128, OutputRow), (Rgba8{0, 255, 4, 255}));
  EXPECT_EQ(Pixel(213, OutputRow), (Rgba8{4, 0, 255, 255}));
}

TEST_F(ControlTest, OutputBarAfterColorizeHasOneHue) {
  ASSERT_EQ(Edit(6, 1).error, 0);
  ASSERT_EQ(control->Draw().outcome.error, 0);
  // Cyan at column 1 and red at column 128 must end up the same. The result has lightness (159 +
  // 96) / 2 / 255 = 0.5 and saturation (159 - 96) / 255, about 0.25.
  EXPECT_EQ(Pixel(1, OutputRow), (Rgba8{159, 96, 96, 255}));
  EXPECT_EQ(Pixel(128, OutputRow), (Rgba8{159, 96, 96, 255}));
}

TEST_F(ControlTest, SixteenBitOutputBarReachesFullScaleWithoutWrapping) {
  // At 100 every channel is pushed to its maximum, so one that ran over its range would read as
  // something other than 255.
  ASSERT_EQ(Edit(5, 100 * 65536).error, 0);
  ASSERT_EQ(control->Draw(OutputWorld(16)).outcome.error, 0);
  for (int32_t x : {1, 64, 128, 255}) {
    EXPECT_EQ(Pixel(x, OutputRow), (Rgba8{255, 255, 255, 255})) << x;
  }
}

// A hue lands on column (hue - 180) * 256 / 360. For 315 that is 96, and the left handle's base
// reaches back to 88; for 45 it is 160, with the base running on to 168. The inner rectangles are
// five columns wide, centred on 117 for 345 and on 139 for 15.
TEST_F(ControlTest, DefaultRedsHandlesSitAtTheirEdges) {
  ASSERT_EQ(Edit(1, 2).error, 0);
  ASSERT_EQ(control->Draw().outcome.error, 0);
  // Bottom row: every handle's base. Top row: the left handle's upright at
  // its right end, the inner rectangles, the right handle's upright at its
  // left end.
  EXPECT_EQ(ThemeColumns(*control, 24),
            Union({Span(88, 96), Span(115, 119), Span(137, 141), Span(160, 168)}));
  EXPECT_EQ(ThemeColumns(*control, 14), Union({{96}, Span(115, 119), Span(137, 141), {160}}));
}

TEST_F(ControlTest, LeftHandleWrapsToTheRightEnd) {
  tintora::host::Preset preset;
  preset.channel = 2;
  // Hue 185 is only 5 * 256 / 360, about 3.6 columns, from the left edge, less than the eight
  // columns the base reaches to the left. The rest has to appear at the right end, from column 252
  // on.
  WriteFlattenedField(preset.channelRange, FlattenedFieldOf(2, FieldFalloffStart), 185);
  LoadPreset(preset);
  ASSERT_EQ(control->Draw().outcome.error, 0);
  const std::set<int32_t> base = ThemeColumns(*control, 24);
  EXPECT_TRUE(base.count(252) == 1 && base.count(255) == 1);
  EXPECT_EQ(base.count(0), 0u);
}

TEST_F(ControlTest, NoHandlesForMasterOrWithColorizeOn) {
  for (int32_t channel : {1, 2}) {
    ASSERT_EQ(Edit(1, channel).error, 0);
    // Tests one reason at a time: the master with colorize off, then the reds with colorize on.
    // Rows 13 to 25 are the whole gap between the two bars' outlines.
    ASSERT_EQ(Edit(6, channel == 2 ? 1 : 0).error, 0);
    ASSERT_EQ(control->Draw().outcome.error, 0);
    for (int32_t y = 13; y <= 25; ++y) {
      for (int32_t x = 0; x < 256; ++x) ASSERT_EQ(Pixel(x, y), PanelBackground) << x << "," << y;
    }
  }
}

TEST_F(ControlTest, OffsetFrameDrawsTheSameControlThere) {
  ASSERT_EQ(Edit(1, 2).error, 0);
  ASSERT_EQ(control->Draw().outcome.error, 0);
  // The frame is given as left, top, right and bottom, so it is still 276 - 20 = 256 wide and 45 -
  // 7 = 38 high.
  ControlHost offset(*instance, EffectRect{20, 7, 276, 45});
  ASSERT_EQ(offset.Draw().outcome.error, 0);
  for (int32_t y = 0; y < 38; ++y) {
    for (int32_t x = 0; x < 256; ++x) {
      ASSERT_EQ(offset.Surface().PixelAt(20 + x, 7 + y), Pixel(x, y)) << x << "," << y;
    }
  }
}

TEST_F(ControlTest, WithoutAValueHandleDrawsTheDefaultsInEightBits) {
  ASSERT_EQ(control->Draw().outcome.error, 0);
  ControlHost reference(*instance);
  HostHandle& value = instance->Params().Value(ParamChannelRange).u.arbitrary.value;
  HostHandle kept = value;
  value = nullptr;
  // The world has 16 bits, but without a value handle the result must equal the 8-bit drawing
  // above.
  tintora::host::UiOutcome drawn = reference.Draw(OutputWorld(16));
  // The handle goes back before the first assertion, because a failing ASSERT leaves the test at
  // once and would skip the restore.
  value = kept;
  ASSERT_EQ(drawn.outcome.error, 0);
  for (int32_t y = 0; y < 38; ++y) {
    for (int32_t x = 0; x < 256; ++x) {
      ASSERT_EQ(reference.Surface().PixelAt(x, y), Pixel(x, y)) << x << "," << y;
    }
  }
}

TEST_F(ControlTest, KitFailuresBecomeTheDrawErrorWithEverythingReleased) {
  const struct {
    tintora::host::FaultPoint call;
    int32_t nth;
  } cases[] = {
      {tintora::host::FaultPoint::KitCreatePen, 40},
      {tintora::host::FaultPoint::KitCreatePath, 300},
      {tintora::host::FaultPoint::KitStrokeWithPen, 7},
  };
  for (const auto& c : cases) {
    // The counts are high enough to fail in the middle of a draw, when other pens and paths have
    // already been made. The code 77 must come back unchanged as the draw's error.
    control->Kit().Faults().Set(c.call, c.nth, 77);
    tintora::host::UiOutcome drawn = control->Draw();
    EXPECT_EQ(drawn.outcome.error, 77);
    EXPECT_EQ(host.Suites().Held(), 0);
    EXPECT_EQ(control->Kit().LivePens(), 0);
    EXPECT_EQ(control->Kit().LivePaths(), 0);
    // Cleaning up after a failure must not release the same reference twice either.
    EXPECT_EQ(control->Kit().BadReleases(), 0);
    control->Kit().Faults().Clear();
  }
}

TEST_F(ControlTest, MissingDrawingSuiteIsReported) {
  // With one suite gone the draw cannot start properly, and whichever suites it did acquire must
  // be handed back, so the held count ends at 0.
  host.Suites().Remove(VELLUM_PATH_SUITE, VellumPathSuiteVersion);
  tintora::host::UiOutcome drawn = control->Draw();
  EXPECT_EQ(drawn.outcome.error, ErrHostService);
  EXPECT_TRUE(drawn.outcome.ShowsMessage());
  EXPECT_EQ(drawn.outcome.message, "Not able to acquire Kelda Suite.");
  EXPECT_EQ(host.Suites().Held(), 0);
}

}  // namespace
