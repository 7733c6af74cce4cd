/*
 * Times renders, plain copies and draw events, and reduces the rounds to medians. Each timing
 * function runs its work once more than asked, as round -1, and leaves that round out, so
 * first-use costs stay out of the figures. The clock covers only the call being measured; errors
 * are checked after it has been read. A failure ends the timing at once and comes back as text,
 * with an empty string for success.
 */
#include "bench_measure.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "runtime/core/frame_render.h"
#include "runtime/core/host.h"
#include "runtime/session/one_pixel_frame.h"

namespace tintora::cli {

namespace {

using Clock = std::chrono::steady_clock;

// The clock is a steady one, so a change of the system time during a round cannot bend the result.
double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct CopyContext {
  size_t rowBytes;
};

// Copies a whole row although it is called for one pixel: the area is one pixel wide and starts at
// x = 0, so `in` and `out` point at the start of their rows.
int32_t CopyRow(void* context, int32_t, int32_t, void* in, void* out) {
  std::memcpy(out, in, static_cast<CopyContext*>(context)->rowBytes);
  return 0;
}

template <class Pixel>
int32_t CopyRowOf(void* context, int32_t x, int32_t y, Pixel* in, Pixel* out) {
  return CopyRow(context, x, y, in, out);
}

// One pixel wide, one kernel call per row, as the plug-in hands its frames
// to the host.
int32_t CopyFrame(host::RowIterator& iteration, host::OwnedWorld& source,
                  host::OwnedWorld& output) {
  const EffectWorld& world = *source.record();
  const int32_t bits = host::BitsPerChannelOf(world.pixelFormat);
  // The bytes of the pixels alone, without any padding at the row's end: 1920 pixels of 4 bytes
  // give 7680.
  CopyContext context{static_cast<size_t>(world.width) * host::PixelBytesOf(world.pixelFormat)};
  const EffectRect area{0, 0, 1, world.height};
  if (bits == 8) {
    return iteration.Iterate8(0, world.height, source.record(), &area, &context, CopyRowOf<Pixel8>,
                              output.record());
  }
  if (bits == 16) {
    return iteration.Iterate16(0, world.height, source.record(), &area, &context,
                               CopyRowOf<Pixel16>, output.record());
  }
  return iteration.IterateFloat(0, world.height, source.record(), &area, &context,
                                CopyRowOf<PixelFloat>, output.record());
}

std::string Failure(const char* what, const host::Outcome& outcome) {
  return std::string(what) + " failed with error " + std::to_string(outcome.error) +
         (outcome.ShowsMessage() ? ": " + outcome.message : "");
}

}  // namespace

// Takes its own copy, since it sorts. {3, 1, 2} gives 2, {4, 1, 3, 2} gives the mean of the middle
// two, 2.5, and an empty list gives 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2.0;
}

// Pairs each render with the copy of its own round, so a slow spell of the machine tends to weigh
// on both sides. Renders {10, 12, 30} over copies {5, 4, 10} give 2, 3 and 3, so 3, where the two
// medians would give 12 / 5 = 2.4. A copy timed at 0 is left out to avoid dividing by it.
double MedianRatio(const RoundTimes& times) {
  std::vector<double> ratios;
  for (size_t i = 0; i < times.render.size() && i < times.copy.size(); ++i) {
    if (times.copy[i] > 0.0) ratios.push_back(times.render[i] / times.copy[i]);
  }
  return Median(ratios);
}

std::string TimeRenderAndCopy(host::Instance& instance, host::OwnedWorld& source,
                              host::OwnedWorld& output, int rounds, RoundTimes* times) {
  host::RowIterator& iteration = instance.GetHost().Iteration();
  host::FrameRender frame;
  frame.input = source.record();
  frame.output = output.record();
  *times = {};
  // Render and copy alternate within a round, and both of its times are stored together, so the
  // two lists stay the same length and index i means the same round in each.
  for (int round = -1; round < rounds; ++round) {
    Clock::time_point start = Clock::now();
    const host::Outcome rendered = host::RenderFrameAt(instance, frame);
    const double renderMs = MillisecondsSince(start);
    if (rendered.error != 0) return Failure("the render", rendered);

    start = Clock::now();
    const int32_t copied = CopyFrame(iteration, source, output);
    const double copyMs = MillisecondsSince(start);
    if (copied != 0) return "the copy failed with error " + std::to_string(copied);
    if (round < 0) continue;  // the warm-up round
    times->render.push_back(renderMs);
    times->copy.push_back(copyMs);
  }
  return "";
}

// With a single pixel to render, nearly all of the time is the work done once per frame. `ms` is
// written only when every round succeeded.
std::string TimeTableBuilds(host::Instance& instance, int32_t bits, int rounds, double* ms) {
  host::OnePixelFrame pixel;
  if (std::string error = host::MakeOnePixelFrame(bits, pixel); !error.empty()) return error;
  std::vector<double> times;
  for (int round = -1; round < rounds; ++round) {
    const Clock::time_point start = Clock::now();
    const host::Outcome rendered = host::RenderFrameAt(instance, pixel.frame);
    const double elapsed = MillisecondsSince(start);
    if (rendered.error != 0) return Failure("the one-pixel render", rendered);
    if (round >= 0) times.push_back(elapsed);
  }
  *ms = Median(times);
  return "";
}

std::string TimeDrawEvent(host::ControlHost& control, host::OwnedWorld& output, int rounds,
                          double* ms) {
  std::vector<double> times;
  for (int round = -1; round < rounds; ++round) {
    const Clock::time_point start = Clock::now();
    const host::UiOutcome drawn = control.Draw(output.record());
    const double elapsed = MillisecondsSince(start);
    if (drawn.outcome.error != 0) return Failure("the draw event", drawn.outcome);
    if (round >= 0) times.push_back(elapsed);
  }
  *ms = Median(times);
  return "";
}

}  // namespace tintora::cli
