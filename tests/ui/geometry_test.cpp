/*
 * Pins down the integer arithmetic behind a hue bar with four draggable range handles. One group
 * of tests converts between hue degrees and bar offsets, where hue 0 sits at offset 128 and a full
 * turn spans 256. Another checks that a dragged endpoint stops short of its neighbours on the
 * circle, comparing the clamp with a slow reference written here. The last group checks where
 * handles are drawn and which drag code selects them. Extreme 32-bit inputs appear throughout,
 * since results must stay defined there too.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ui/channel_range_geometry.h"

namespace {

// The range crosses hue 0: falloff starts at 315, the full range runs from 345 to 15, and falloff
// ends at 45. Clamping therefore has to work across the 359 to 0 seam.
constexpr ColorRange Reds = {315, 345, 15, 45, 0, 0, 0};

// Returns a reference into the EndpointHandles table, not a copy, because a later test compares
// handle addresses.
const EndpointHandle& HandleOf(RangeEndpoint endpoint) {
  for (const EndpointHandle& handle : EndpointHandles) {
    if (handle.endpoint == endpoint) return handle;
  }
  throw std::logic_error("no handle");
}

TEST(HueToBarXTest, MapsHuesOntoTheBar) {
  struct Case {
    int32_t hue, x;
  };
  // Hue 181 counts as -179, and -179 * 256 / 360 is about -127, giving offset 1. Hue 180 gives
  // 256, so results run from 1 to 256 and 0 is not produced.
  for (const Case& c : {Case{0, 128},
                        {180, 256},
                        {181, 1},
                        {360, 128},
                        {90, 192},
                        {270, 64},
                        {361, 129},
                        {720, 128},
                        {-1, 127},
                        {-180, 256},
                        {-360, 128}}) {
    EXPECT_EQ(HueToBarX(c.hue), c.x) << c.hue;
  }
}

TEST(HueToBarXTest, StaysOnTheBarForExtremeHues) {
  for (int32_t hue : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 1,
                      std::numeric_limits<int32_t>::max()}) {
    const int32_t x = HueToBarX(hue);
    EXPECT_GE(x, 1) << hue;
    EXPECT_LE(x, 256) << hue;
  }
}

TEST(BarXToHueTest, MapsOffsetsToHues) {
  struct Case {
    int32_t x, hue;
  };
  // The two ends of the bar differ: offset 256 gives 180, but offset 0 gives 179.
  for (const Case& c : {Case{128, 0},
                        {256, 180},
                        {0, 179},
                        {140, 17},
                        {86, 300},
                        {199, 100},
                        {51, 251},
                        {246, 166},
                        {4, 185},
                        {-10, 166},
                        {257, 180},
                        {-300, 117}}) {
    EXPECT_EQ(BarXToHue(c.x), c.hue) << c.x;
  }
  // Offset 4 survives the round trip: it becomes hue 185, which maps back to 4.
  EXPECT_EQ(HueToBarX(BarXToHue(4)), 4);
}

// At the limits the offset comes back unchanged, so a caller can't assume the result lies in 0 to
// 359.
TEST(BarXToHueTest, FarOffsetsGiveDefinedHues) {
  EXPECT_EQ(BarXToHue(std::numeric_limits<int32_t>::max()), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(BarXToHue(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
}

// The endpoint rule written as its steps, loops and all, for moderate values.
int32_t ClampBySteps(int32_t lo, int32_t hi, int32_t old, int32_t value) {
  // Lowers lo by the fewest whole turns that bring it to old or below. The -1 keeps an exact
  // multiple from going one turn too far: lo - old = 360 moves one turn, 361 moves two.
  if (lo > old) lo -= 360 * (1 + (lo - old - 1) / 360);
  if (hi < old) hi += 360 * (1 + (old - hi - 1) / 360);
  while (value > old + 179) value -= 360;
  while (value < old - 179) value += 360;
  // The value is now the turn nearest old; one exactly opposite ends at old + 180, because the
  // second loop undoes the first. With lo 316, hi 14, old 345 and value 17, hi became 374 and
  // value 377, so value is cut to 374 and stored as 14.
  if (value < lo) {
    value = lo;
  } else if (value > hi) {
    value = hi;
  }
  while (value > 359) value -= 360;
  while (value < 0) value += 360;
  return value;
}

TEST(ClampEndpointTest, AgreesWithTheStepByStepRule) {
  // The uneven steps vary how the four values line up across more than two turns, including lo
  // above hi.
  for (int32_t lo = -800; lo <= 800; lo += 97) {
    for (int32_t hi = -800; hi <= 800; hi += 89) {
      for (int32_t old = -750; old <= 750; old += 83) {
        for (int32_t value = -1200; value <= 1200; value += 71) {
          int32_t clamped = value;
          ClampEndpoint(lo, hi, old, &clamped);
          // ASSERT stops at the first mismatch; the loops try nearly 200,000 combinations.
          ASSERT_EQ(clamped, ClampBySteps(lo, hi, old, value))
              << lo << " " << hi << " " << old << " " << value;
        }
      }
    }
  }
}

// Only the result's range is checked here, because the reference's own sums could overflow at
// these limits.
TEST(ClampEndpointTest, ExtremeValuesEndOnTheCircle) {
  constexpr int32_t Min = std::numeric_limits<int32_t>::min();
  constexpr int32_t Max = std::numeric_limits<int32_t>::max();
  for (int32_t lo : {Min, 0, Max}) {
    for (int32_t hi : {Min, 0, Max}) {
      for (int32_t old : {Min, 0, Max}) {
        for (int32_t value : {Min, 0, Max}) {
          int32_t clamped = value;
          ClampEndpoint(lo, hi, old, &clamped);
          EXPECT_GE(clamped, 0);
          EXPECT_LE(clamped, 359);
        }
      }
    }
  }
}

TEST(DraggedEndpointTest, KeepsTheDefaultRedsBetweenNeighbours) {
  struct Case {
    RangeEndpoint endpoint;
    int32_t offset;  // where the pointer is on the bar
    int32_t stored;
  };
  // A blocked handle stops one degree from its neighbour. Offset 140 is hue 17, past the range end
  // at 15, so the range start is stored as 14. The last two cases meet no neighbour and keep their
  // hues, 13 and 59.
  for (const Case& c : {Case{RangeEndpoint::RangeStart, 140, 14},
                        {RangeEndpoint::RangeStart, 86, 316},
                        {RangeEndpoint::FalloffStart, 199, 344},
                        {RangeEndpoint::FalloffEnd, 51, 16},
                        {RangeEndpoint::RangeEnd, 137, 13},
                        {RangeEndpoint::FalloffEnd, 170, 59}}) {
    EXPECT_EQ(DraggedEndpoint(Reds, HandleOf(c.endpoint), BarXToHue(c.offset)), c.stored)
        << static_cast<int>(c.endpoint) << " to " << c.offset;
  }
}

TEST(DraggedEndpointTest, NeighboursAtTheLimitsDoNotOverflow) {
  // The range start's bounds are one above the falloff start and one below the range end, which
  // here would be one past each 32-bit limit.
  const ColorRange range = {
      std::numeric_limits<int32_t>::max(), 10, std::numeric_limits<int32_t>::min(), 20, 0, 0, 0};
  for (const EndpointHandle& handle : EndpointHandles) {
    const int32_t moved = DraggedEndpoint(range, handle, 100);
    EXPECT_GE(moved, 0);
    EXPECT_LE(moved, 359);
  }
}

TEST(HandleGeometryTest, DefaultRedsSitAtTheirLeftEdges) {
  struct Case {
    RangeEndpoint endpoint;
    int32_t edge, width, dragCode;
  };
  // Falloff handles lie outside their hue's offset and range handles are centred on it. Hue 315 is
  // offset 96, less the width 8 gives 88; hue 345 is offset 117, less half of 4 gives 115.
  for (const Case& c : {Case{RangeEndpoint::FalloffStart, 88, 8, 6},
                        {RangeEndpoint::RangeStart, 115, 4, 7},
                        {RangeEndpoint::RangeEnd, 137, 4, 5},
                        {RangeEndpoint::FalloffEnd, 160, 8, 4}}) {
    const EndpointHandle& handle = HandleOf(c.endpoint);
    EXPECT_EQ(HandleLeftEdge(Reds, handle), c.edge);
    EXPECT_EQ(handle.width, c.width);
    // Compares addresses, so the lookup must return the table's own entry.
    EXPECT_EQ(HandleOfDragCode(c.dragCode), &handle);
  }
  EXPECT_EQ(HandleOfDragCode(DragCodeNone), nullptr);
  EXPECT_EQ(HandleOfDragCode(8), nullptr);
}

TEST(HandleGeometryTest, HandleLeftOfTheBarWrapsToItsRightEnd) {
  ColorRange range = Reds;
  range.falloffStart = 185;  // offset 4, less the handle's 8
  // 4 - 8 is -4, and adding the bar's 256 gives 252.
  EXPECT_EQ(HandleLeftEdge(range, HandleOf(RangeEndpoint::FalloffStart)), 252);
  range.falloffStart = 190;  // offset 7
  EXPECT_EQ(HandleLeftEdge(range, HandleOf(RangeEndpoint::FalloffStart)), 255);
  range.falloffStart = 191;  // offset 8: no wrap
  EXPECT_EQ(HandleLeftEdge(range, HandleOf(RangeEndpoint::FalloffStart)), 0);
  range.rangeStart = 180;  // centred on the bar's right edge
  EXPECT_EQ(HandleLeftEdge(range, HandleOf(RangeEndpoint::RangeStart)), 254);
}

TEST(HandleGeometryTest, RectanglesUseSixteenBitPositions) {
  const HandleRect rect = HandleRectOf(100, 50, Reds, HandleOf(RangeEndpoint::RangeEnd));
  // The handle's top is 14 below the given origin and its height is 10; left is 100 + 137.
  EXPECT_EQ(rect.top, 64);
  EXPECT_EQ(rect.left, 237);
  EXPECT_EQ(rect.bottom, 74);
  EXPECT_EQ(rect.right, 241);

  const HandleRect wrapped = HandleRectOf(32760, 0, Reds, HandleOf(RangeEndpoint::FalloffEnd));
  // 32760 + 160 is 32920, which doesn't fit in 16 bits and wraps to -32616.
  EXPECT_EQ(wrapped.left, static_cast<int16_t>(32760 + 160 - 65536));
  EXPECT_EQ(wrapped.right, static_cast<int16_t>(32760 + 168 - 65536));

  const HandleRect far =
      HandleRectOf(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), Reds,
                   HandleOf(RangeEndpoint::FalloffStart));
  // The low 16 bits of the largest int32_t read as -1 and those of the smallest as 0, hence 87 and
  // 14.
  EXPECT_EQ(far.left, static_cast<int16_t>(-1 + 88));
  EXPECT_EQ(far.top, 14);
}

}  // namespace
