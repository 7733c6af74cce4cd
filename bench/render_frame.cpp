// A whole UHD frame rendered by the effect through the host, per depth, on one
// thread and on every core, next to a plain copy of the same frame through the
// same row iteration: the copy is the floor any effect run by the host pays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "runtime/frame_render.h"
#include "runtime/host.h"
#include "runtime/instance.h"
#include "runtime/instance_setup.h"
#include "runtime/settings_io.h"
#include "runtime/world.h"
#include "shell/entry_points.h"

namespace {

using namespace tintora::host;

constexpr int32_t FrameWidth = 3840;
constexpr int32_t FrameHeight = 2160;

// Every channel from a small generator, so that all hues and both table
// kinds are used.
bool MakeFrames(int32_t bits, OwnedWorld& source, OwnedWorld& output) {
  const uint32_t format = PixelFormatForBits(bits);
  if (OwnedWorld::Make(FrameWidth, FrameHeight, format, source) != ErrNone ||
      OwnedWorld::Make(FrameWidth, FrameHeight, format, output) != ErrNone) {
    return false;
  }
  // A fixed seed gives the same frame in each run and in both benchmarks of this file, so the
  // render and the copy work on equal pixels.
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int32_t y = 0; y < FrameHeight; ++y) {
    for (int32_t x = 0; x < FrameWidth; ++x) {
      if (bits == 8) {
        source.Row<Pixel8>(y)[x] = Pixel8{255, uint8_t(next()), uint8_t(next()), uint8_t(next())};
      } else if (bits == 16) {
        // The remainder by 32769 gives 0 to 32768 inclusive, so full scale can occur as well as
        // zero.
        source.Row<Pixel16>(y)[x] = Pixel16{32768, uint16_t(next() % 32769),
                                            uint16_t(next() % 32769), uint16_t(next() % 32769)};
      } else {
        // Steps of 1/4096 from 0 to 1 inclusive, which a float holds exactly: a remainder of 1024
        // gives 0.25.
        source.Row<PixelFloat>(y)[x] =
            PixelFloat{1.0f, float(next() % 4097) / 4096.0f, float(next() % 4097) / 4096.0f,
                       float(next() % 4097) / 4096.0f};
      }
    }
  }
  return true;
}

// range(0): bits per channel; range(1): threads, 0 for every core.
void BM_RenderFrame(benchmark::State& state) {
  const int32_t bits = static_cast<int32_t>(state.range(0));
  Host host;
  host.SetThreadCount(static_cast<int>(state.range(1)));
  // The instance refers to the host, so it is declared after it and destroyed before it.
  Instance instance(host, EffectMainExtra);
  OwnedWorld source;
  OwnedWorld output;
  // The || chain fixes the order: global setup, instance setup, then the settings, which need an
  // instance, and last the frames. The first failure stops the chain. SetField answers with an
  // empty value on success.
  if (instance.Send(CmdGlobalSetup).error != 0 || SetUpInstance(instance).error != 0 ||
      !SetField(instance, "master.saturation", 20).empty() ||
      !SetField(instance, "reds.hue", 30).empty() ||
      !SetField(instance, "blues.lightness", -40).empty() || !MakeFrames(bits, source, output)) {
    state.SkipWithError("could not set up the effect or the frame");
    return;
  }
  // The frame holds pointers to the two records and owns nothing, so both worlds must outlive the
  // loop.
  FrameRender frame;
  frame.input = source.record();
  frame.output = output.record();
  for (auto _ : state) {
    const int32_t error = RenderFrameAt(instance, frame).error;
    // After an error is reported the loop has to be left at once. The break, unlike a return,
    // still reaches the close and teardown below.
    if (error != 0) {
      state.SkipWithError("the render failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = host.Iteration().threadCount();
  // The library divides a rate counter by the elapsed time. One iteration is 8.2944 million
  // pixels, so 10 iterations in 0.1 seconds report about 829 Mpix/s.
  state.counters["Mpix/s"] = benchmark::Counter(
      double(state.iterations()) * FrameWidth * FrameHeight / 1e6, benchmark::Counter::kIsRate);
  // The instance is closed before the global teardown, the reverse of the setup order.
  instance.Close();
  instance.Send(CmdGlobalTeardown);
}

struct CopyContext {
  int32_t count;
};

// Copies the row length given in the context and ignores the position, so it relies on one call
// per row.
template <class Pixel>
int32_t CopyRow(void* refcon, int32_t, int32_t, Pixel* in, Pixel* out) {
  const int32_t count = static_cast<CopyContext*>(refcon)->count;
  for (int32_t i = 0; i < count; ++i) out[i] = in[i];
  return 0;
}

// The same frame copied through the iteration a render uses.
void BM_CopyFrame(benchmark::State& state) {
  const int32_t bits = static_cast<int32_t>(state.range(0));
  Host host;
  host.SetThreadCount(static_cast<int>(state.range(1)));
  // The host's own iterator, taken by reference after the thread count is set, so the copy is
  // spread over threads as a render is.
  RowIterator& iteration = host.Iteration();
  OwnedWorld source;
  OwnedWorld output;
  if (!MakeFrames(bits, source, output)) {
    state.SkipWithError("no memory for the frame");
    return;
  }
  CopyContext context{FrameWidth};
  // One column wide, so each row gets a single kernel call that copies all 3840 pixels.
  const EffectRect area{0, 0, 1, FrameHeight};
  for (auto _ : state) {
    int32_t error = 0;
    // The depth is chosen inside the timed loop, but one comparison per frame is nothing beside
    // copying 8 million pixels.
    if (bits == 8) {
      error = iteration.Iterate8(0, FrameHeight, source.record(), &area, &context, CopyRow<Pixel8>,
                                 output.record());
    } else if (bits == 16) {
      error = iteration.Iterate16(0, FrameHeight, source.record(), &area, &context,
                                  CopyRow<Pixel16>, output.record());
    } else {
      error = iteration.IterateFloat(0, FrameHeight, source.record(), &area, &context,
                                     CopyRow<PixelFloat>, output.record());
    }
    benchmark::DoNotOptimize(error);
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = iteration.threadCount();
  state.counters["Mpix/s"] = benchmark::Counter(
      double(state.iterations()) * FrameWidth * FrameHeight / 1e6, benchmark::Counter::kIsRate);
}

// Crosses three depths with one thread and every core, six runs per benchmark. Both benchmarks
// share this list, so each render has a copy to compare with. Real time counts work done on other
// threads.
void Depths(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"bits", "threads"});
  for (int64_t bits : {8, 16, 32}) {
    for (int64_t threads : {1, 0}) bench->Args({bits, threads});
  }
  bench->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_RenderFrame)->Apply(Depths);
BENCHMARK(BM_CopyFrame)->Apply(Depths);

}  // namespace

BENCHMARK_MAIN();
