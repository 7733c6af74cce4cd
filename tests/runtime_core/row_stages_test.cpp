#include "runtime/core/row_stages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "runtime/core/host_row_iteration.h"
#include "runtime/core/world.h"

namespace tintora::host {
namespace {

constexpr int32_t Width = 5;
constexpr int32_t Height = 300;

uint8_t Prepared(int32_t y) {
  return uint8_t(y % 200 + 1);
}

// What each world row went through, and on which thread.
struct Trace {
  OwnedWorld source;
  OwnedWorld destination;
  // Each row is one thread's, and the iteration's end publishes its writes.
  std::vector<int> before = std::vector<int>(Height);
  std::vector<int> after = std::vector<int>(Height);
  std::vector<std::thread::id> beforeThread = std::vector<std::thread::id>(Height);
  std::vector<std::thread::id> kernelThread = std::vector<std::thread::id>(Height);
  std::vector<std::thread::id> afterThread = std::vector<std::thread::id>(Height);
  std::atomic<int> afterSawResult{0};
};

// Prepares the source rows the kernel is about to read.
void FillSource(void* context, int32_t top, int32_t bottom) {
  auto& trace = *static_cast<Trace*>(context);
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = 0; x < Width; ++x) trace.source.Row<Pixel8>(y)[x].red = Prepared(y);
    ++trace.before[size_t(y)];
    trace.beforeThread[size_t(y)] = std::this_thread::get_id();
  }
}

// Takes the rows the kernel has written.
void TakeDestination(void* context, int32_t top, int32_t bottom) {
  auto& trace = *static_cast<Trace*>(context);
  for (int32_t y = top; y < bottom; ++y) {
    if (trace.destination.Row<Pixel8>(y)[Width - 1].red == Prepared(y) + 1) ++trace.afterSawResult;
    ++trace.after[size_t(y)];
    trace.afterThread[size_t(y)] = std::this_thread::get_id();
  }
}

// One call per row (a one-pixel-wide area), as the plug-in iterates.
int32_t AddOne(void* refcon, int32_t, int32_t y, Pixel8* in, Pixel8* out) {
  auto& trace = *static_cast<Trace*>(refcon);
  trace.kernelThread[size_t(y)] = std::this_thread::get_id();
  for (int32_t x = 0; x < Width; ++x) {
    if (in[x].red != Prepared(y)) return ErrParameter;  // a row read before it was prepared
    out[x].red = uint8_t(in[x].red + 1);
  }
  return ErrNone;
}

void MakeWorlds(Trace& trace) {
  ASSERT_EQ(OwnedWorld::Make(Width, Height, PixelFormatArgb8, trace.source), ErrNone);
  ASSERT_EQ(OwnedWorld::Make(Width, Height, PixelFormatArgb8, trace.destination), ErrNone);
}

RowStages StagesOf(Trace& trace) {
  return RowStages{trace.source.record()->data, trace.destination.record()->data, FillSource,
                   TakeDestination, &trace};
}

int32_t Iterate(RowIterator& iterator, Trace& trace, const EffectRect& area) {
  return iterator.Iterate8(0, 1, trace.source.record(), &area, &trace, AddOne,
                           trace.destination.record());
}

// Every row of the area is prepared once before the kernel reads it and
// taken once after it wrote it, on the kernel's own thread; rows outside the
// area are left alone.
TEST(RowStages, WrapEveryRowOfTheAreaOnceOnTheThreadThatRendersIt) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    RowIterator iterator(threads);
    Trace trace;
    MakeWorlds(trace);
    const EffectRect area{0, 10, 1, 290};
    const RowStages stages = StagesOf(trace);
    {
      const ScopedRowStages staged(stages);
      ASSERT_EQ(Iterate(iterator, trace, area), ErrNone);
    }
    for (int32_t y = 0; y < Height; ++y) {
      const int expected = y >= area.top && y < area.bottom ? 1 : 0;
      ASSERT_EQ(trace.before[size_t(y)], expected) << y;
      ASSERT_EQ(trace.after[size_t(y)], expected) << y;
      if (expected == 1) {
        ASSERT_EQ(trace.beforeThread[size_t(y)], trace.kernelThread[size_t(y)]) << y;
        ASSERT_EQ(trace.afterThread[size_t(y)], trace.kernelThread[size_t(y)]) << y;
      }
    }
    EXPECT_EQ(trace.afterSawResult, area.bottom - area.top);
  }
}

// Stages belong to their worlds and their scope: an iteration of other
// worlds, or one after the scope ended, runs without them, and an inner
// scope's stages give way to the outer ones again when it ends.
TEST(RowStages, AreUsedOnlyForTheirWorldsWithinTheirScope) {
  RowIterator iterator(4);
  const EffectRect area{0, 0, 1, Height};
  Trace outer;
  Trace inner;
  MakeWorlds(outer);
  MakeWorlds(inner);
  const RowStages outerStages = StagesOf(outer);
  const RowStages innerStages = StagesOf(inner);
  {
    const ScopedRowStages staged(outerStages);
    {
      const ScopedRowStages nested(innerStages);
      // The outer worlds are not the inner stages': their rows are never
      // prepared, so the kernel refuses the first one it reads.
      EXPECT_EQ(Iterate(iterator, outer, area), ErrParameter);
      EXPECT_EQ(Iterate(iterator, inner, area), ErrNone);
    }
    EXPECT_EQ(Iterate(iterator, outer, area), ErrNone);
  }
  int outerAfter = 0;
  for (int32_t y = 0; y < Height; ++y) outerAfter += outer.after[size_t(y)];
  EXPECT_EQ(outerAfter, Height);
  EXPECT_EQ(inner.afterSawResult, Height);

  // Outside every scope nothing is called, so the worlds are as the kernel
  // left them.
  Trace none;
  MakeWorlds(none);
  EXPECT_EQ(Iterate(iterator, none, area), ErrParameter);
  for (int32_t y = 0; y < Height; ++y) ASSERT_EQ(none.before[size_t(y)], 0);
}

}  // namespace
}  // namespace tintora::host
