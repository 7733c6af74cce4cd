// The timings of `tintora bench`: a frame rendered by the plug-in beside a
// plain copy of the same frame through the same host iteration, round by
// round, and the per-frame work that does not grow with the frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/instance.h"
#include "runtime/core/world.h"
#include "runtime/drawing/control_host.h"

namespace tintora::cli {

// Milliseconds of each round.
struct RoundTimes {
  std::vector<double> render;
  std::vector<double> copy;
};

double Median(std::vector<double> values);
// The median of render[i] / copy[i].
double MedianRatio(const RoundTimes& times);

// `rounds` rounds of one render of `source` into `output` (the smart path)
// and then one copy of it through the host's iteration, after one of each
// unmeasured. Empty error on success.
std::string TimeRenderAndCopy(host::Instance& instance, host::OwnedWorld& source,
                              host::OwnedWorld& output, int rounds, RoundTimes* times);

// The median time of `rounds` renders of a one-pixel frame of `bits`: the
// parameter reads and table builds every frame pays, whatever its size.
std::string TimeTableBuilds(host::Instance& instance, int32_t bits, int rounds, double* ms);

// The median time of `rounds` draw events of the control, its tables
// following `output`'s depth.
std::string TimeDrawEvent(host::ControlHost& control, host::OwnedWorld& output, int rounds,
                          double* ms);

}  // namespace tintora::cli
