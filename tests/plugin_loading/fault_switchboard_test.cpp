/*
 * Checks the switches that make one chosen call at a fault point fail. A test sets a point with a
 * call number and an error code; each Take then counts a call and answers 0 or the code. Each case
 * with switches uses a fresh board, so no count carries over.
 */
#include "runtime/core/fault_switchboard.h"

#include <gtest/gtest.h>

#include <vector>

using tintora::host::FaultPoint;
using tintora::host::FaultSwitchboard;

namespace {

// The answers of `calls` calls at `point`.
std::vector<int32_t> Answers(FaultSwitchboard& board, FaultPoint point, int calls) {
  std::vector<int32_t> answers;
  for (int i = 0; i < calls; ++i) answers.push_back(board.Take(point));
  return answers;
}

}  // namespace

TEST(FaultSwitchboard, TheNthCallFailsOnceWithTheCode) {
  struct Case {
    uint64_t nth;
    std::vector<int32_t> answers;
  };
  // With nth = 3 the third call answers 9 and the fourth is 0 again; nth = 0 never fails.
  const Case cases[] = {
      {0, {0, 0, 0, 0}},
      {1, {9, 0, 0, 0}},
      {3, {0, 0, 9, 0}},
  };
  for (const Case& c : cases) {
    FaultSwitchboard board;
    board.Set(FaultPoint::LockHandle, c.nth, 9);
    EXPECT_EQ(Answers(board, FaultPoint::LockHandle, 4), c.answers) << c.nth;
    EXPECT_EQ(board.Calls(FaultPoint::LockHandle), 4u);
  }
}

TEST(FaultSwitchboard, PointsAreIndependentAndClearTurnsAllOff) {
  FaultSwitchboard board;
  board.Set(FaultPoint::NewHandle, 2, 4);
  board.Set(FaultPoint::KitCreatePen, 1, 7);
  EXPECT_EQ(board.Take(FaultPoint::KitStrokeWithPen), 0);
  EXPECT_EQ(board.Take(FaultPoint::NewHandle), 0);
  EXPECT_EQ(board.Take(FaultPoint::NewHandle), 4);
  board.Clear();
  // This switch was set for the first call but had not been reached, so the 0 shows that Clear
  // removed it.
  EXPECT_EQ(board.Take(FaultPoint::KitCreatePen), 0);
  // Calls are counted whether or not a switch is set.
  EXPECT_EQ(board.Calls(FaultPoint::NewHandle), 2u);
  EXPECT_EQ(board.Calls(FaultPoint::KitCreatePen), 1u);
  EXPECT_EQ(board.Calls(FaultPoint::AcquireSuite), 0u);
}

TEST(FaultSwitchboard, KitPointsCoverTheKitEntriesInOrder) {
  EXPECT_EQ(tintora::host::KitFaultPoint(0), FaultPoint::KitGetSupplierRef);
  EXPECT_EQ(tintora::host::KitFaultPoint(tintora::host::KitFaultPointCount - 1),
            FaultPoint::KitGetDrawingReference);
  // The last kit point is also the last point of all, so a point added behind it breaks this
  // check.
  EXPECT_EQ(static_cast<size_t>(FaultPoint::KitGetDrawingReference) + 1,
            tintora::host::FaultPointCount);
}
