// Speed of the colour engine: each pixel kernel on one 3840-pixel row of
// varied colours, single thread, and each table builder; then each kernel on
// every instruction set this processor runs over a whole 3840x2160 frame,
// row by row as the host calls it, beside a plain copy of the same frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/adjust_state.h"
#include "engine/cpu_dispatch.h"
#include "engine/kernels.h"

namespace {

constexpr int RowWidth = 3840;
constexpr int FrameHeight = 2160;

// Settings that take every branch of the kernels: shifted master hue, ranges
// with their own saturation and lightness, overlapping profiles.
std::unique_ptr<AdjustState> BusyState() {
  // The four table builds come after the last setting, so the tables match the settings above.
  // Both adjust and colorize tables are built for every depth, so any kernel in these benchmarks
  // can run on the one state.
  auto state = std::make_unique<AdjustState>();
  ResetAdjustStateDefaults(*state);
  state->master = HslAmounts{20, 10, 5};
  state->ranges[0].saturation = 30;
  state->ranges[1].lightness = -20;
  state->ranges[2].hue = -45;
  state->ranges[4] = ColorRange{190, 230, 250, 300, 15, -40, 25};
  state->colorizeHue = 35;
  state->colorizeSaturation = 60;
  state->colorizeLightness = -10;
  BuildTablesDeep(*state);
  BuildTables8(*state);
  BuildColorizeTablesDeep(*state);
  BuildColorizeTables8(*state);
  return state;
}

// Master amounts alone (hue +30, saturation +50, lightness +10), as a quick
// look is: saturation and lightness tables of one value each.
std::unique_ptr<AdjustState> MasterState() {
  auto state = std::make_unique<AdjustState>();
  ResetAdjustStateDefaults(*state);
  state->master = HslAmounts{30, 50, 10};
  BuildTablesDeep(*state);
  BuildTables8(*state);
  return state;
}

// Quarter greys, quarter fully saturated hues, quarter pseudo-random mixes,
// quarter a smooth photographic-looking spread of muted hues. Channels are
// fractions 0..1.
struct Colour {
  double r, g, b;
};

// The same seed gives the same row on each run, so timings are comparable between runs. The index
// modulo 4 interleaves the four kinds, so neighbouring pixels differ in kind and each kind gets
// 960 of the 3840 pixels.
std::vector<Colour> VariedRow(uint32_t seed = 12345) {
  std::vector<Colour> row;
  auto next = [&seed] {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The shift drops the
    // low 8 bits and leaves 24, so dividing by 2^24 gives a fraction from 0 up to but not
    // including 1.
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1 << 24);
  };
  for (int i = 0; i < RowWidth; ++i) {
    // The last pixel has 3839/3840, so t stays below 1.
    const double t = double(i) / RowWidth;
    switch (i % 4) {
      case 0:
        row.push_back({t, t, t});
        break;
      case 1: {
        // The hue circle is cut into sixths, and f is the position inside one. For i = 961, t is
        // about 0.2503 and h about 1.5016, so sixth is 1, f is about 0.5016 and the colour is
        // about {0.498, 1, 0}.
        const double h = t * 6;
        const int sixth = int(h) % 6;
        const double f = h - int(h);
        const Colour pure[6] = {{1, f, 0},     {1 - f, 1, 0}, {0, 1, f},
                                {0, 1 - f, 1}, {f, 0, 1},     {1, 0, 1 - f}};
        row.push_back(pure[sixth]);
        break;
      }
      case 2:
        // A braced list is evaluated left to right, so the three draws go to red, green and blue
        // in that order with any compiler.
        row.push_back({next(), next(), next()});
        break;
      default: {
        // One draw sets the brightness of all three channels, which keeps the hue muted. The base
        // lies from 0.2 to below 0.7, so red stays below 0.9 and no channel needs clamping.
        const double base = 0.2 + 0.5 * next();
        row.push_back({base + 0.2 * t, base + 0.1 * (1 - t), base * 0.8});
        break;
      }
    }
  }
  return row;
}

// Each row of a frame has its own random colours; the greys, pure hues and
// muted spread repeat down the frame.
template <typename Pixel, typename Convert>
std::vector<Pixel> Pixels(Convert convert, int rows = 1) {
  // Rows are appended without padding, so row y starts at element y * RowWidth. RunFrame steps
  // through the frame on that assumption.
  std::vector<Pixel> pixels;
  for (int y = 0; y < rows; ++y) {
    // Row 0 uses the default seed 12345 and row 1 uses 20264, so the first row of a frame equals
    // the single row the row benchmarks use.
    for (const Colour& c : VariedRow(12345 + 7919 * y)) pixels.push_back(convert(c));
  }
  return pixels;
}

std::vector<Pixel8> Row8(int rows = 1) {
  return Pixels<Pixel8>(
      [](const Colour& c) {
        // Adding 0.5 before the truncating cast rounds to nearest: 0.5 becomes 128 and 1.0 becomes
        // 255, so the result fits a byte.
        auto v = [](double x) { return uint8_t(x * 255 + 0.5); };
        return Pixel8{255, v(c.r), v(c.g), v(c.b)};
      },
      rows);
}
std::vector<Pixel16> Row16(int rows = 1) {
  return Pixels<Pixel16>(
      [](const Colour& c) {
        // Full scale at this depth is 32768, not 65535, and the opaque alpha below uses the same
        // value. A channel of 0.5 becomes 16384.
        auto v = [](double x) { return uint16_t(x * 32768 + 0.5); };
        return Pixel16{32768, v(c.r), v(c.g), v(c.b)};
      },
      rows);
}
std::vector<PixelFloat> RowFloat(int rows = 1) {
  return Pixels<PixelFloat>(
      [](const Colour& c) {
        return PixelFloat{1.0f, float(c.r), float(c.g), float(c.b)};
      },
      rows);
}

// The frames are built once and shared by every frame benchmark.
const std::vector<Pixel8>& Frame8() {
  // Built at the first call, not at program start, so a run filtered to other benchmarks does not
  // spend time or memory on these 8,294,400 pixels.
  static const std::vector<Pixel8> frame = Row8(FrameHeight);
  return frame;
}
const std::vector<Pixel16>& Frame16() {
  static const std::vector<Pixel16> frame = Row16(FrameHeight);
  return frame;
}
const std::vector<PixelFloat>& FrameFloat() {
  static const std::vector<PixelFloat> frame = RowFloat(FrameHeight);
  return frame;
}

template <typename Pixel>
void RunKernel(benchmark::State& bench, int32_t (*kernel)(void*, int32_t, int32_t, Pixel*, Pixel*),
               std::vector<Pixel> in) {
  // State, output and context are made before the loop, so only the kernel call is timed. The
  // context holds a bare pointer into the state, which must therefore live until the loop ends.
  auto state = BusyState();
  std::vector<Pixel> out(in.size());
  KernelContext context{state.get(), static_cast<uint32_t>(in.size())};
  for (auto _ : bench) {
    kernel(&context, 0, 0, in.data(), out.data());
    // These two calls make the compiler treat the output as read and memory as changed, so it
    // can't drop the kernel's writes or merge iterations.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Items are pixels, so the reported rate is pixels per second and can be compared across depths.
  bench.SetItemsProcessed(bench.iterations() * int64_t(in.size()));
}

void BM_AdjustPixels8(benchmark::State& s) {
  RunKernel(s, AdjustPixels8, Row8());
}
void BM_ColorizePixels8(benchmark::State& s) {
  RunKernel(s, ColorizePixels8, Row8());
}
void BM_AdjustPixels16(benchmark::State& s) {
  RunKernel(s, AdjustPixels16, Row16());
}
void BM_ColorizePixels16(benchmark::State& s) {
  RunKernel(s, ColorizePixels16, Row16());
}
void BM_AdjustPixelsFloat(benchmark::State& s) {
  RunKernel(s, AdjustPixelsFloat, RowFloat());
}
void BM_ColorizePixelsFloat(benchmark::State& s) {
  RunKernel(s, ColorizePixelsFloat, RowFloat());
}

template <typename Build>
void RunBuild(benchmark::State& bench, Build build) {
  // The state arrives with its tables already filled, so each iteration writes over existing
  // tables and neither allocation nor the first build is timed.
  auto state = BusyState();
  for (auto _ : bench) {
    build(*state);
    benchmark::ClobberMemory();
  }
}

void BM_BuildTables8(benchmark::State& s) {
  RunBuild(s, BuildTables8);
}
void BM_BuildTablesDeep(benchmark::State& s) {
  RunBuild(s, BuildTablesDeep);
}
void BM_BuildColorizeTables8(benchmark::State& s) {
  RunBuild(s, BuildColorizeTables8);
}
void BM_BuildColorizeTablesDeep(benchmark::State& s) {
  RunBuild(s, BuildColorizeTablesDeep);
}

// A whole frame through one kernel on one instruction set, one call per row.
template <typename Pixel>
void RunFrame(benchmark::State& bench, KernelIsa isa,
              int32_t (*kernel)(void*, int32_t, int32_t, Pixel*, Pixel*),
              const std::vector<Pixel>& frame,
              std::unique_ptr<AdjustState> (*makeState)() = BusyState) {
  SetKernelIsa(isa);
  auto state = makeState();
  std::vector<Pixel> in = frame;
  std::vector<Pixel> out(in.size());
  KernelContext context{state.get(), RowWidth};
  for (auto _ : bench) {
    for (int y = 0; y < FrameHeight; ++y) {
      kernel(&context, 0, y, in.data() + y * RowWidth, out.data() + y * RowWidth);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * int64_t(in.size()));
  SetKernelIsa(BestKernelIsa());
}

// The reference for the frame benchmarks: a plain copy of the same frame.
template <typename Pixel>
void CopyFrame(benchmark::State& bench, const std::vector<Pixel>& frame) {
  std::vector<Pixel> in = frame;
  std::vector<Pixel> out(in.size());
  for (auto _ : bench) {
    // The size is in bytes: a frame of 4-byte pixels copies 33,177,600 of them. The rate below
    // still counts pixels, to match RunFrame.
    std::memcpy(out.data(), in.data(), in.size() * sizeof(Pixel));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * int64_t(in.size()));
}

template <typename Pixel>
void RegisterFrame(const char* name, int32_t (*kernel)(void*, int32_t, int32_t, Pixel*, Pixel*),
                   const std::vector<Pixel>& (*frame)(),
                   std::unique_ptr<AdjustState> (*makeState)() = BusyState) {
  for (KernelIsa isa : {KernelIsa::Scalar, KernelIsa::Sse41, KernelIsa::Avx2}) {
    if (!KernelIsaSupported(isa)) continue;
    const std::string full = std::string("BM_Frame") + name + "/" + KernelIsaName(isa);
    benchmark::RegisterBenchmark(full.c_str(), [=](benchmark::State& s) {
      RunFrame(s, isa, kernel, frame(), makeState);
    })->Unit(benchmark::kMillisecond);
  }
}

const bool frameBenchmarks = [] {
  benchmark::RegisterBenchmark("BM_FrameCopy8", [](benchmark::State& s) {
    CopyFrame(s, Frame8());
  })->Unit(benchmark::kMillisecond);
  RegisterFrame<Pixel8>("AdjustPixels8", AdjustPixels8, Frame8);
  RegisterFrame<Pixel8>("ColorizePixels8", ColorizePixels8, Frame8);
  benchmark::RegisterBenchmark("BM_FrameCopy16", [](benchmark::State& s) {
    CopyFrame(s, Frame16());
  })->Unit(benchmark::kMillisecond);
  RegisterFrame<Pixel16>("AdjustPixels16", AdjustPixels16, Frame16);
  RegisterFrame<Pixel16>("ColorizePixels16", ColorizePixels16, Frame16);
  benchmark::RegisterBenchmark("BM_FrameCopyFloat", [](benchmark::State& s) {
    CopyFrame(s, FrameFloat());
  })->Unit(benchmark::kMillisecond);
  RegisterFrame<PixelFloat>("AdjustPixelsFloat", AdjustPixelsFloat, FrameFloat);
  RegisterFrame<PixelFloat>("AdjustPixelsFloatMasterLook", AdjustPixelsFloat, FrameFloat,
                            MasterState);
  RegisterFrame<PixelFloat>("ColorizePixelsFloat", ColorizePixelsFloat, FrameFloat);
  return true;
}();

}  // namespace

// Initialisers in one source file run in order, so these are registered after the frame
// benchmarks. RunFrame restores the best instruction set, and these rows then run on it.
BENCHMARK(BM_AdjustPixels8);
BENCHMARK(BM_ColorizePixels8);
BENCHMARK(BM_AdjustPixels16);
BENCHMARK(BM_ColorizePixels16);
BENCHMARK(BM_AdjustPixelsFloat);
BENCHMARK(BM_ColorizePixelsFloat);
BENCHMARK(BM_BuildTables8);
BENCHMARK(BM_BuildTablesDeep);
BENCHMARK(BM_BuildColorizeTables8);
BENCHMARK(BM_BuildColorizeTablesDeep);

BENCHMARK_MAIN();
