/*
 * Drives the range control with clicks and drags and checks which endpoint of the selected range
 * moves, where it stops and what the events report. The fixture selects the reds first, since
 * handles belong to the selected range. A click on a handle's zone starts a gesture, later drags
 * move the endpoint, and a drag marked as last ends it. Pointer offsets run over 256 columns for
 * 360 degrees with hue 180 at the left edge, so offset 125 gives 125 * 360 / 256 + 180, cut to
 * 355.
 */
#include <gtest/gtest.h>

#include "control_fixture.h"
#include "runtime/drawing/panel_steps.h"

namespace {

using tintora::host::DefaultFlattenedRange;
using tintora::host::RangeEndpoints;
using tintora::host::UiOutcome;
using tintora::host::WriteFlattenedField;

// Values of the channel popup, also used as the channel number when range fields are read; 1
// selects the master.
constexpr int32_t Reds = 2;
constexpr int32_t Greens = 4;
constexpr int32_t BandRow = 19;
// In the order falloffStart, rangeStart, rangeEnd, falloffEnd, which is also the handle index 0 to
// 3. The reds run across hue 0, so the numbers do not rise throughout and a plain comparison
// cannot order them.
const RangeEndpoints DefaultReds = {315, 345, 15, 45};

class DragTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_EQ(Edit(1, Reds).error, 0);
  }
};

TEST_F(DragTest, HandlesOfTheDefaultRedsSitAtTheirZones) {
  EXPECT_EQ(tintora::host::ZoneOf(DefaultReds, 0).start, 88);
  EXPECT_EQ(tintora::host::ZoneOf(DefaultReds, 1).start, 115);
  EXPECT_EQ(tintora::host::ZoneOf(DefaultReds, 2).start, 137);
  EXPECT_EQ(tintora::host::ZoneOf(DefaultReds, 3).start, 160);
}

// Each target lies beyond a neighbour, and the endpoint stops one degree short of it. Offset 140
// is hue 16, past rangeEnd at 15, so rangeStart is stored as 14; offset 86 is hue 300, below
// falloffStart at 315, so it is stored as 316.
TEST_F(DragTest, EndpointsStopAtTheirNeighbours) {
  const struct {
    int which;
    int32_t target;
    int field;
    int32_t stored;
  } cases[] = {
      {1, 140, FieldRangeStart, 14},
      {1, 86, FieldRangeStart, 316},
      {0, 199, FieldFalloffStart, 344},
      {3, 51, FieldFalloffEnd, 16},
  };
  for (const auto& c : cases) {
    // Each case starts from the defaults, because the previous drag has changed the range.
    SetRange(DefaultFlattenedRange());
    UiOutcome last = control->DragHandle(DefaultReds, c.which, c.target);
    ASSERT_EQ(last.outcome.error, 0);
    ASSERT_EQ(control->LastEvent().lastDrag, 1) << c.target;
    EXPECT_EQ(RangeField(Reds, c.field), c.stored) << c.target;
  }
}

TEST_F(DragTest, PointerLeftOfTheBarWrapsToItsRightEnd) {
  ASSERT_EQ(Edit(1, Greens).error, 0);
  const RangeEndpoints greens = {75, 105, 135, 165};
  std::optional<int32_t> grab = tintora::host::GrabOffset(greens, 3);
  ASSERT_TRUE(grab);
  ASSERT_TRUE(control->Click(*grab, BandRow).keepDragging);
  // Ten columns left of the edge are 14 degrees below 180, hence 166. The endpoint starts at 165,
  // so the check still tells a moved handle from an untouched one.
  ASSERT_EQ(control->Drag(-10, BandRow, false).outcome.error, 0);
  EXPECT_EQ(RangeField(Greens, FieldFalloffEnd), 166);
}

TEST_F(DragTest, ClicksOutsideTheBandAreNotHandled) {
  // One row or column outside the band on each side. Row 24 is refused as well, although the
  // handles' bases are drawn there.
  const struct { int32_t x, y; } outside[] = {{120, 13}, {120, 24}, {-1, BandRow}, {256, BandRow}};
  for (const auto& at : outside) {
    UiOutcome click = control->Click(at.x, at.y);
    ASSERT_EQ(click.outcome.error, 0);
    EXPECT_FALSE(click.Handled()) << at.x << "," << at.y;
    EXPECT_FALSE(click.keepDragging);
    EXPECT_EQ(click.outcome.changeFlags.at(2), 0);
  }
  EXPECT_EQ(Range(), DefaultFlattenedRange());
}

TEST_F(DragTest, ClickBetweenHandlesIsHandledWithoutADrag) {
  // Offset 100 lies in the band but between the zones that start at 88 and 115. The click is
  // consumed, yet no gesture starts, so the drag after it is not even sent.
  UiOutcome click = control->Click(100, BandRow);
  EXPECT_TRUE(click.Handled());
  EXPECT_FALSE(click.keepDragging);
  EXPECT_EQ(click.outcome.changeFlags.at(2), 0);
  EXPECT_FALSE(control->Drag(140, BandRow, false).sent);
}

TEST_F(DragTest, OverlappingZonesGoToTheFirstInClickOrder) {
  tintora::host::FlattenedRange flat = DefaultFlattenedRange();
  WriteFlattenedField(flat, FlattenedFieldOf(Reds, FieldFalloffStart), 340);
  WriteFlattenedField(flat, FlattenedFieldOf(Reds, FieldRangeStart), 341);
  SetRange(flat);
  // falloffStart covers 106..113, rangeStart 112..115.
  const struct {
    int32_t x;
    int64_t code;
  } cases[] = {{113, 6}, {114, 7}};
  // Offset 113 is in both zones and goes to falloffStart, code 6; 114 is only in rangeStart's,
  // code 7. No last drag comes in between, so the second click has to replace the gesture already
  // open.
  for (const auto& c : cases) {
    UiOutcome click = control->Click(c.x, BandRow);
    EXPECT_TRUE(click.keepDragging);
    EXPECT_EQ(click.outcome.changeFlags.at(2), 1);
    EXPECT_EQ(control->LastEvent().continuation[0], c.code) << c.x;
  }
}

TEST_F(DragTest, LastDragEndsTheGestureAndStillWritesTheValue) {
  ASSERT_TRUE(control->Click(117, BandRow).keepDragging);
  UiOutcome move = control->Drag(125, BandRow, false);
  EXPECT_TRUE(move.Handled());
  UiOutcome last = control->Drag(125, BandRow, true);
  ASSERT_TRUE(last.sent);
  EXPECT_FALSE(last.Handled());
  EXPECT_FALSE(last.keepDragging);
  // The last drag clears the continuation to -1 and is not reported as handled, but it still sets
  // the change flag.
  EXPECT_EQ(control->LastEvent().continuation[0], -1);
  EXPECT_EQ(last.outcome.changeFlags.at(2), 1);
  // Offset 125 is hue 355.
  EXPECT_EQ(RangeField(Reds, FieldRangeStart), 355);
  EXPECT_FALSE(control->Dragging());
  EXPECT_FALSE(control->Drag(130, BandRow, false).sent);
}

TEST_F(DragTest, DragAfterMasterIsSelectedMovesNothing) {
  ASSERT_TRUE(control->Click(117, BandRow).keepDragging);
  // The channel changes in the middle of a gesture. The drag still reports a change, but with the
  // master selected there is no range for it to write to.
  ASSERT_EQ(Edit(1, 1).error, 0);
  UiOutcome move = control->Drag(140, BandRow, false);
  ASSERT_EQ(move.outcome.error, 0);
  EXPECT_EQ(move.outcome.changeFlags.at(2), 1);
  EXPECT_EQ(Range(), DefaultFlattenedRange());
}

TEST_F(DragTest, ClickStartsADragWithColorizeOnThoughNoHandleIsDrawn) {
  ASSERT_EQ(Edit(6, 1).error, 0);
  EXPECT_TRUE(control->Click(117, BandRow).keepDragging);
}

TEST_F(DragTest, DragStepOfTheProgramEqualsTheSameMouseEvents) {
  const struct {
    const char* step;
    int32_t grab;
    int32_t target;
  } cases[] = {{"reds.rangeStart=@140", 117, 140},
               {"reds.rangeStart=+12px", 117, 117 + 12},
               {"reds.falloffEnd=-30px", 164, 160 - 30}};
  // `@` gives an absolute offset, while `px` counts from the endpoint and not from the point where
  // the handle is grabbed: falloffEnd sits at 160, so -30px leads to 130 even though the click is
  // at 164.
  for (const auto& c : cases) {
    SetRange(DefaultFlattenedRange());
    ASSERT_TRUE(control->Click(c.grab, BandRow).keepDragging);
    control->Drag(c.target, BandRow, false);
    control->Drag(c.target, BandRow, true);
    const tintora::host::FlattenedRange byEvents = Range();
    // Without this check, two ranges that never moved would also compare equal.
    ASSERT_NE(byEvents, DefaultFlattenedRange()) << c.step;

    SetRange(DefaultFlattenedRange());
    EXPECT_EQ(tintora::host::ApplyEditStep(*instance, *panel, *control, {"drag", c.step}), "");
    EXPECT_EQ(Range(), byEvents) << c.step;
  }
}

TEST_F(DragTest, DragStepSelectsItsRangeFirst) {
  // Starting from the master shows that the step itself switches the popup to the greens.
  ASSERT_EQ(Edit(1, 1).error, 0);
  EXPECT_EQ(
      tintora::host::ApplyEditStep(*instance, *panel, *control, {"drag", "greens.rangeEnd=@200"}),
      "");
  EXPECT_EQ(instance->Params().Value(ParamChannelControl).u.popup.value, Greens);
  // Offset 200 is hue 101, below rangeStart.
  EXPECT_EQ(RangeField(Greens, FieldRangeEnd), 106);
}

}  // namespace
