/*
 * Checks the iterator that calls a kernel for each point of an area, passing the point's address
 * in a source and a destination world, and that may spread the rows over several threads. Kernels
 * here either record their calls or, given an area one pixel wide, work through a whole row from
 * the two addresses. Arguments are checked before any kernel call, a kernel's non-zero result ends
 * the work, and progress goes to a callback on the calling thread. The last test reaches the
 * iterator through the host's service functions, which find it with a process-wide lookup.
 */
#include "runtime/core/host_row_iteration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/core/world.h"

namespace tintora::host {
namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. A failed Make is reported, but the calling test goes on.
OwnedWorld MakeWorld(int32_t width, int32_t height, uint32_t format) {
  OwnedWorld world;
  EXPECT_EQ(OwnedWorld::Make(width, height, format, world), ErrNone);
  return world;
}

// The arguments of one kernel call, with untyped addresses so that they compare directly with
// PixelAddress.
struct Visit {
  int32_t x, y;
  void* in;
  void* out;
};

// Shared by all kernel calls of one iteration. The mutex guards visits, since calls may come from
// several threads; tests read visits without it once Iterate8 has returned. The default failAtRow
// of -1 matches no row of a valid area.
struct Recorder {
  std::mutex mutex;
  std::vector<Visit> visits;
  int32_t failAtRow = -1;
  int32_t failure = 0;
};

// Notes the call first and only then fails, so the failing row is among the visits. With several
// threads the order of visits is not fixed.
int32_t RecordVisit8(void* refcon, int32_t x, int32_t y, Pixel8* in, Pixel8* out) {
  auto& recorder = *static_cast<Recorder*>(refcon);
  std::lock_guard lock(recorder.mutex);
  recorder.visits.push_back({x, y, in, out});
  return y == recorder.failAtRow ? recorder.failure : 0;
}

// Works out the expected address from the world alone, independently of the iterator: start of row
// y plus x pixels of the world's format.
void* PixelAddress(OwnedWorld& world, int32_t x, int32_t y) {
  return world.RowBytes(y) + x * PixelBytesOf(world.record()->pixelFormat);
}

// Source and destination of different widths, so their rows differ in bytes.
TEST(RowIteration, VisitsEveryPointOnceWithBothWorldsAddresses) {
  // The sides are left, top, right, bottom, with right and bottom outside the area: {1, 1, 4, 5}
  // is 3 columns by 4 rows, so 12 visits.
  const EffectRect areas[] = {{2, 3, 3, 47}, {1, 1, 4, 5}, {0, 0, 40, 50}};
  for (int threads : {1, 4}) {
    RowIterator iterator(threads);
    for (const EffectRect& area : areas) {
      OwnedWorld source = MakeWorld(40, 50, PixelFormatArgb8);
      OwnedWorld destination = MakeWorld(70, 60, PixelFormatArgb8);
      // With equal row sizes, stepping through one world by the other's row size would go
      // unnoticed.
      ASSERT_NE(source.record()->rowBytes, destination.record()->rowBytes);
      Recorder recorder;
      ASSERT_EQ(iterator.Iterate8(0, 1, source.record(), &area, &recorder, RecordVisit8,
                                  destination.record()),
                ErrNone);
      const int32_t width = area.right - area.left;
      // One counter per point of the area, row by row. In the area {1, 1, 4, 5}, point (3, 2) is
      // counted at (2 - 1) * 3 + (3 - 1) = 5.
      std::vector<int> seen(static_cast<size_t>(width) * (area.bottom - area.top), 0);
      for (const Visit& v : recorder.visits) {
        // These four checks must abort the test, because the point is used as an index into seen
        // just below.
        ASSERT_GE(v.x, area.left);
        ASSERT_LT(v.x, area.right);
        ASSERT_GE(v.y, area.top);
        ASSERT_LT(v.y, area.bottom);
        ++seen[(v.y - area.top) * width + (v.x - area.left)];
        EXPECT_EQ(v.in, PixelAddress(source, v.x, v.y));
        EXPECT_EQ(v.out, PixelAddress(destination, v.x, v.y));
      }
      for (int count : seen) ASSERT_EQ(count, 1);
    }
  }
}

TEST(RowIteration, RefusesAreasOutsideEitherWorldWithoutCallingTheKernel) {
  // Source 10x8, destination 12x6.
  const EffectRect areas[] = {
      {-1, 0, 0, 6}, {0, -1, 1, 5}, {9, 0, 11, 6},  {0, 0, 1, 7},
      {3, 4, 2, 5},  {0, 5, 1, 4},  {10, 0, 11, 1},
  };
  RowIterator iterator(2);
  OwnedWorld source = MakeWorld(10, 8, PixelFormatArgb8);
  OwnedWorld destination = MakeWorld(12, 6, PixelFormatArgb8);
  for (const EffectRect& area : areas) {
    Recorder recorder;
    EXPECT_EQ(iterator.Iterate8(0, 1, source.record(), &area, &recorder, RecordVisit8,
                                destination.record()),
              ErrParameter)
        << area.left << "," << area.top << "," << area.right << "," << area.bottom;
    EXPECT_TRUE(recorder.visits.empty());
  }
}

TEST(RowIteration, RefusesMissingArgumentsAndWorldsOfAnotherDepth) {
  RowIterator iterator(1);
  OwnedWorld world8 = MakeWorld(4, 4, PixelFormatArgb8);
  OwnedWorld world16 = MakeWorld(4, 4, PixelFormatCd16);
  const EffectRect area{0, 0, 1, 4};
  Recorder recorder;
  EXPECT_EQ(iterator.Iterate8(0, 1, nullptr, &area, &recorder, RecordVisit8, world8.record()),
            ErrNullArgument);
  EXPECT_EQ(iterator.Iterate8(0, 1, world8.record(), &area, &recorder, RecordVisit8, nullptr),
            ErrNullArgument);
  EXPECT_EQ(
      iterator.Iterate8(0, 1, world8.record(), nullptr, &recorder, RecordVisit8, world8.record()),
      ErrNullArgument);
  EXPECT_EQ(iterator.Iterate8(0, 1, world8.record(), &area, &recorder, nullptr, world8.record()),
            ErrNullArgument);
  // This copies only the world's description, so clearing the pointer in the copy leaves world8
  // intact.
  EffectWorld noPixels = *world8.record();
  noPixels.data = nullptr;
  EXPECT_EQ(iterator.Iterate8(0, 1, world8.record(), &area, &recorder, RecordVisit8, &noPixels),
            ErrNullArgument);
  EXPECT_EQ(
      iterator.Iterate8(0, 1, world16.record(), &area, &recorder, RecordVisit8, world8.record()),
      ErrParameter);
  EffectWorld overlapping = *world8.record();
  // A row of four 8-bit ARGB pixels takes 16 bytes, so a distance of 4 bytes between rows cannot
  // hold it.
  overlapping.rowBytes = 4;  // rows would overlap
  EXPECT_EQ(iterator.Iterate8(0, 1, world8.record(), &area, &recorder, RecordVisit8, &overlapping),
            ErrParameter);
  // One recorder serves all the refused calls above, so a single check shows that none of them
  // reached the kernel.
  EXPECT_TRUE(recorder.visits.empty());
}

// Just one row fails, so the returned code is the same whichever thread meets it. Source and
// destination are the same world, which the iterator allows.
TEST(RowIteration, FirstKernelErrorStopsTheWorkAndIsReturned) {
  for (int threads : {1, 6}) {
    RowIterator iterator(threads);
    OwnedWorld world = MakeWorld(3, 200, PixelFormatArgb8);
    const EffectRect area{0, 0, 1, 200};
    Recorder recorder;
    recorder.failAtRow = 5;
    recorder.failure = 1234;
    EXPECT_EQ(
        iterator.Iterate8(0, 1, world.record(), &area, &recorder, RecordVisit8, world.record()),
        1234);
    // One thread takes the rows in order, so rows 0 to 5 make exactly six visits. With more
    // threads, others may already be at later rows when row 5 fails, so no count is checked.
    if (threads == 1) {
      ASSERT_EQ(recorder.visits.size(), 6u);
      EXPECT_EQ(recorder.visits.back().y, 5);
    }
  }
}

// A kernel that works like the effect's: a whole row from the two addresses.
struct RowContext {
  // Pixels per row. The iterator knows nothing of this number, so it must not exceed the width of
  // the worlds passed along with it.
  int32_t count;
};

// Runs once per row of a one-column area and walks along the row by itself. Channels change places
// and the row number enters blue, so a wrong address or a wrong y changes the output. Red from
// FillPattern is at most 96, so adding up to 6 still fits 8 bits.
template <class Pixel>
int32_t MixRow(void* refcon, int32_t, int32_t y, Pixel* in, Pixel* out) {
  const int32_t count = static_cast<RowContext*>(refcon)->count;
  for (int32_t i = 0; i < count; ++i) {
    out[i].alpha = in[i].alpha;
    out[i].red = in[i].green;
    out[i].green = in[i].blue;
    out[i].blue = static_cast<decltype(in[i].red)>(in[i].red + y % 7);
  }
  return 0;
}

// Each channel is the same number under a different modulus, so swapped channels or shifted pixels
// show. At x = 2, y = 3 the number is 62 + 51 = 113, which gives alpha 113, red 16, green 9 and
// blue 113. All values stay below 251 and so fit the 8-bit format too.
template <class Pixel>
void FillPattern(OwnedWorld& world) {
  using Channel = decltype(Pixel::red);
  for (int32_t y = 0; y < world.record()->height; ++y) {
    Pixel* row = world.Row<Pixel>(y);
    for (int32_t x = 0; x < world.record()->width; ++x) {
      const int32_t v = x * 31 + y * 17;
      row[x] = Pixel{static_cast<Channel>(v % 251), static_cast<Channel>(v % 97),
                     static_cast<Channel>(v % 13), static_cast<Channel>(v % 199)};
    }
  }
}

// Renders the pattern into a new world and returns the destination's bytes. Pixel, format and the
// member function passed as iterate must belong to the same depth.
template <class Pixel, class Iterate>
std::vector<uint8_t> RenderWith(int threads, uint32_t format, Iterate iterate) {
  RowIterator iterator(threads);
  OwnedWorld source = MakeWorld(301, 257, format);
  OwnedWorld destination = MakeWorld(301, 257, format);
  FillPattern<Pixel>(source);
  RowContext context{301};
  // The area is one column wide while the context says 301 pixels: one kernel call covers a row.
  const EffectRect area{0, 0, 1, 257};
  EXPECT_EQ((iterator.*iterate)(0, 257, source.record(), &area, &context, MixRow<Pixel>,
                                destination.record()),
            ErrNone);
  const EffectWorld& r = *destination.record();
  const auto* bytes = static_cast<const uint8_t*>(r.data);
  // Whole rows are copied by rowBytes, so bytes after the last pixel, if a row has them, take part
  // in the comparison too.
  return std::vector<uint8_t>(bytes, bytes + static_cast<size_t>(r.rowBytes) * r.height);
}

TEST(RowIteration, ThreadedOutputIsByteIdenticalToOneThread) {
  const int all = static_cast<int>(std::thread::hardware_concurrency());
  // The 257 rows divide evenly by neither 2 nor 5, so equal shares for the threads are impossible.
  for (int threads : {2, 5, all}) {
    EXPECT_EQ(RenderWith<Pixel8>(threads, PixelFormatArgb8, &RowIterator::Iterate8),
              RenderWith<Pixel8>(1, PixelFormatArgb8, &RowIterator::Iterate8));
    EXPECT_EQ(RenderWith<Pixel16>(threads, PixelFormatQd16, &RowIterator::Iterate16),
              RenderWith<Pixel16>(1, PixelFormatQd16, &RowIterator::Iterate16));
    EXPECT_EQ(RenderWith<PixelFloat>(threads, PixelFormatQd32, &RowIterator::IterateFloat),
              RenderWith<PixelFloat>(1, PixelFormatQd32, &RowIterator::IterateFloat));
  }
}

// Has no lock because the callback is expected on one thread only. The caller's id is taken when
// the log is constructed, so a log must be made on the thread that starts the iteration.
struct ProgressLog {
  std::vector<int32_t> values;
  std::vector<int32_t> finals;
  std::thread::id caller = std::this_thread::get_id();
  bool otherThread = false;
};

void LogProgress(void* user, int32_t current, int32_t final) {
  auto& log = *static_cast<ProgressLog*>(user);
  if (std::this_thread::get_id() != log.caller) log.otherThread = true;
  log.values.push_back(current);
  log.finals.push_back(final);
}

int32_t Nothing8(void*, int32_t, int32_t, Pixel8*, Pixel8*) {
  return 0;
}

TEST(RowIteration, ProgressRisesToFinalOnTheCallingThreadAtMostOncePerPercent) {
  struct Case {
    int32_t rows, base, final;
    EffectRect area;
  };
  // The second case spreads 2000 rows over values from 10 to 50, so a report cannot simply be a
  // row number. The last has top equal to bottom: it still succeeds and must report its final
  // value, 7.
  const Case cases[] = {
      {2000, 0, 2000, {0, 0, 1, 2000}},
      {2000, 10, 50, {0, 0, 1, 2000}},
      {3, 0, 3, {0, 0, 1, 3}},
      {5, 0, 7, {0, 2, 1, 2}},  // no rows at all
  };
  for (int threads : {1, 8}) {
    RowIterator iterator(threads);
    for (const Case& c : cases) {
      OwnedWorld world = MakeWorld(2, c.rows, PixelFormatArgb8);
      ProgressLog log;
      iterator.SetProgress(LogProgress, &log);
      ASSERT_EQ(iterator.Iterate8(c.base, c.final, world.record(), &c.area, nullptr, Nothing8,
                                  world.record()),
                ErrNone);
      ASSERT_FALSE(log.values.empty());
      // One report for each whole percent from 0 to 100 makes 101 at the most.
      EXPECT_LE(log.values.size(), 101u);
      EXPECT_EQ(log.values.back(), c.final);
      for (size_t i = 0; i < log.values.size(); ++i) {
        EXPECT_GE(log.values[i], c.base);
        EXPECT_EQ(log.finals[i], c.final);
        if (i > 0) {
          // Equal neighbours are allowed; only a step backwards is an error.
          EXPECT_GE(log.values[i], log.values[i - 1]);
        }
      }
      EXPECT_FALSE(log.otherThread);
    }
  }
}

// A kernel that starts an iteration of its own on the same iterator, as a
// host service called from inside a render might: it must neither deadlock
// nor disturb the outer iteration.
struct Nested {
  RowIterator* iterator;
  OwnedWorld* inner;
  // Atomic because inner rows may be counted on several threads at once.
  std::atomic<int> innerRows{0};
};

int32_t CountRow8(void* refcon, int32_t, int32_t, Pixel8*, Pixel8*) {
  ++static_cast<Nested*>(refcon)->innerRows;
  return 0;
}

// Passes its own refcon on, so that CountRow8 counts in the same Nested. The inner result becomes
// this kernel's result, so a failed inner iteration would also end the outer one with its code.
int32_t StartInner8(void* refcon, int32_t, int32_t, Pixel8*, Pixel8*) {
  auto& nested = *static_cast<Nested*>(refcon);
  const EffectRect area{0, 0, 1, 10};
  return nested.iterator->Iterate8(0, 1, nested.inner->record(), &area, refcon, CountRow8,
                                   nested.inner->record());
}

TEST(RowIteration, NestedAndConcurrentCallsOnOneIteratorAllComplete) {
  RowIterator iterator(4);
  OwnedWorld outer = MakeWorld(1, 64, PixelFormatArgb8);
  OwnedWorld inner = MakeWorld(1, 10, PixelFormatArgb8);
  Nested nested{&iterator, &inner};
  const EffectRect area{0, 0, 1, 64};
  EXPECT_EQ(iterator.Iterate8(0, 1, outer.record(), &area, &nested, StartInner8, outer.record()),
            ErrNone);
  // Each of the 64 outer rows starts an iteration of 10 rows, none of which may be lost or run
  // twice.
  EXPECT_EQ(nested.innerRows.load(), 64 * 10);

  // The vector gets its full size before the threads start, so the references they capture stay
  // valid. Each thread writes only its own element, and RenderWith makes an iterator and worlds
  // for each call, so no lock is needed.
  std::vector<std::vector<uint8_t>> results(4);
  std::vector<std::thread> callers;
  for (auto& result : results) {
    callers.emplace_back(
        [&result] { result = RenderWith<Pixel8>(4, PixelFormatArgb8, &RowIterator::Iterate8); });
  }
  // Joining comes before any result is read, which makes the threads' writes visible here.
  for (std::thread& caller : callers) caller.join();
  const std::vector<uint8_t> expected =
      RenderWith<Pixel8>(1, PixelFormatArgb8, &RowIterator::Iterate8);
  for (const auto& result : results) EXPECT_EQ(result, expected);
}

// LookUp is a plain function with no context but the HostInput, so the test hands it the iterator,
// and gets back the input it saw, through these globals.
RowIterator* lookedUpIterator = nullptr;
HostInput* lookedUpInput = nullptr;

RowIterator* LookUp(HostInput* in) {
  lookedUpInput = in;
  return lookedUpIterator;
}

TEST(RowIterationServices, UseTheIteratorTheHostLooksUp) {
  RowIterator iterator(1);
  ProgressLog log;
  iterator.SetProgress(LogProgress, &log);
  // The iterator is in place before any service function can call the lookup.
  lookedUpIterator = &iterator;
  SetRowIteratorLookup(LookUp);

  HostInput in{};
  OwnedWorld world8 = MakeWorld(2, 3, PixelFormatArgb8);
  OwnedWorld world16 = MakeWorld(2, 3, PixelFormatQd16);
  OwnedWorld worldFloat = MakeWorld(2, 3, PixelFormatCdFloat);
  FillPattern<Pixel8>(world8);
  const EffectRect area{0, 0, 1, 3};
  RowContext context{2};
  const Iterate8Fn iterate8 = HostIterate8;
  const Iterate16Fn iterate16 = HostIterate16;
  const IterateFloatFn iterateFloat = GetIterateFloatSuite2()->iterate;
  EXPECT_EQ(iterate8(&in, 0, 3, world8.record(), &area, &context, MixRow<Pixel8>, world8.record()),
            ErrNone);
  // The lookup receives the very pointer the effect passed to the service.
  EXPECT_EQ(lookedUpInput, &in);
  EXPECT_EQ(
      iterate16(&in, 0, 3, world16.record(), &area, &context, MixRow<Pixel16>, world16.record()),
      ErrNone);
  // This float world has a different format from the one RenderWith uses for floats, and the float
  // iteration accepts both.
  EXPECT_EQ(iterateFloat(&in, 0, 3, worldFloat.record(), &area, &context, MixRow<PixelFloat>,
                         worldFloat.record()),
            ErrNone);
  // The suite's function checks the depth as well: an 8-bit world is refused before the kernel
  // could read it as floats.
  EXPECT_EQ(iterateFloat(&in, 0, 3, world8.record(), &area, &context, MixRow<PixelFloat>,
                         world8.record()),
            ErrParameter);
  // Each of the three accepted calls reports the final value 3 once, and the refused one does not.
  EXPECT_EQ(std::count(log.values.begin(), log.values.end(), 3), 3);

  // A lookup that finds nothing falls back to the process-wide iterator.
  lookedUpIterator = nullptr;
  EXPECT_EQ(iterate8(&in, 0, 3, world8.record(), &area, &context, MixRow<Pixel8>, world8.record()),
            ErrNone);
  // The count is still 3, so the fallback call reported nothing to this test's iterator.
  EXPECT_EQ(std::count(log.values.begin(), log.values.end(), 3), 3);
  // The lookup is shared by the whole process, so it is removed before other tests run.
  SetRowIteratorLookup(nullptr);
}

}  // namespace
}  // namespace tintora::host
