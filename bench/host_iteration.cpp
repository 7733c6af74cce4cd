// The host's row iteration with a kernel that only copies: what any effect
// kernel run through the host costs at least, per depth, on one thread and on
// every core, next to a plain memcpy of the frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>

#include "runtime/core/host_row_iteration.h"
#include "runtime/core/world.h"

namespace {

using namespace tintora::host;

constexpr int32_t FrameWidth = 3840;
constexpr int32_t FrameHeight = 2160;

// This is passed as the opaque refcon, because a kernel gets bare row pointers and has no other
// way to learn how many pixels to copy.
struct CopyContext {
  int32_t count;
};

template <class Pixel>
int32_t CopyRow(void* refcon, int32_t, int32_t, Pixel* in, Pixel* out) {
  const int32_t count = static_cast<CopyContext*>(refcon)->count;
  for (int32_t i = 0; i < count; ++i) out[i] = in[i];
  return 0;
}

// The entry point is chosen by pixel size at compile time, which works because the three pixel
// types differ in size. Any type that is neither Pixel8's nor Pixel16's size takes the float path.
template <class Pixel>
int32_t IterateWith(RowIterator& iterator, const EffectWorld* source, const EffectRect* area,
                    CopyContext* context, EffectWorld* destination) {
  if constexpr (sizeof(Pixel) == sizeof(Pixel8)) {
    return iterator.Iterate8(0, FrameHeight, source, area, context, CopyRow<Pixel8>, destination);
  } else if constexpr (sizeof(Pixel) == sizeof(Pixel16)) {
    return iterator.Iterate16(0, FrameHeight, source, area, context, CopyRow<Pixel16>, destination);
  } else {
    return iterator.IterateFloat(0, FrameHeight, source, area, context, CopyRow<PixelFloat>,
                                 destination);
  }
}

uint32_t FormatOf(int pixelBytes) {
  // The size is that of a whole four-channel pixel: 4 bytes means 8 bits per channel and 8 bytes
  // means 16. Every other size, such as the 16 bytes of a float pixel, falls through to the 32-bit
  // format.
  return pixelBytes == 4 ? PixelFormatArgb8 : pixelBytes == 8 ? PixelFormatQd16 : PixelFormatQd32;
}

// A source frame of some non-zero pattern and a destination frame.
bool MakeFrames(int pixelBytes, OwnedWorld& source, OwnedWorld& destination) {
  const uint32_t format = FormatOf(pixelBytes);
  if (OwnedWorld::Make(FrameWidth, FrameHeight, format, source) != ErrNone ||
      OwnedWorld::Make(FrameWidth, FrameHeight, format, destination) != ErrNone) {
    return false;
  }
  // The length comes from rowBytes rather than from the width, so any padding at the row ends is
  // filled too.
  std::memset(source.record()->data, 0x5a,
              static_cast<size_t>(source.record()->rowBytes) * FrameHeight);
  return true;
}

// range(0): threads, 0 for every core.
template <class Pixel>
void BM_CopyThroughIteration(benchmark::State& state) {
  RowIterator iterator(static_cast<int>(state.range(0)));
  OwnedWorld source;
  OwnedWorld destination;
  if (!MakeFrames(sizeof(Pixel), source, destination)) {
    // SkipWithError marks the run as failed but does not leave the function. The return is needed
    // so that the loop below is not reached without frames.
    state.SkipWithError("no memory for the frame");
    return;
  }
  CopyContext context{FrameWidth};
  // The area is one pixel wide and the full frame high. CopyRow moves 3840 pixels from the pointer
  // it is given, so it has to start at column 0; from any later column it would run past the end
  // of the row.
  const EffectRect area{0, 0, 1, FrameHeight};
  for (auto _ : state) {
    const int32_t error =
        IterateWith<Pixel>(iterator, source.record(), &area, &context, destination.record());
    benchmark::DoNotOptimize(error);
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = iterator.threadCount();
  // Only pixel bytes are counted, 3840 * 2160 * 4 = 33,177,600 per pass for Pixel8, so that the
  // rate compares directly with BM_MemcpyFrame.
  state.SetBytesProcessed(state.iterations() * int64_t{FrameWidth} * FrameHeight * sizeof(Pixel));
}

template <class Pixel>
void BM_MemcpyFrame(benchmark::State& state) {
  OwnedWorld source;
  OwnedWorld destination;
  if (!MakeFrames(sizeof(Pixel), source, destination)) {
    state.SkipWithError("no memory for the frame");
    return;
  }
  // One memcpy can span the whole frame because both worlds are made with the same size and
  // format.
  const size_t bytes = static_cast<size_t>(source.record()->rowBytes) * FrameHeight;
  for (auto _ : state) {
    std::memcpy(destination.record()->data, source.record()->data, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{FrameWidth} * FrameHeight * sizeof(Pixel));
}

// Wall-clock time is measured because the CPU time of the benchmark's own thread would leave out
// work done on other threads.
BENCHMARK(BM_CopyThroughIteration<Pixel8>)
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyThroughIteration<Pixel16>)
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyThroughIteration<PixelFloat>)
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFrame<Pixel8>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFrame<Pixel16>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFrame<PixelFloat>)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
