// What `tintora bench` found, as a table for people and as JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tintora::cli {

struct FrameResult {
  int32_t bits = 0;
  bool colorize = false;
  int threads = 0;        // as run: every core already counted
  double renderMs = 0.0;  // medians over the rounds
  double copyMs = 0.0;
  double ratio = 0.0;        // median of the rounds' render / copy
  double targetRatio = 0.0;  // 0: no target for this case
  double tablesMs = 0.0;     // a one-pixel render: the per-frame table builds
};

struct DrawResult {
  int32_t bits = 0;
  double drawMs = 0.0;
  double frameMs = 0.0;  // the fastest render of that depth in the run
};

struct BenchReport {
  int32_t width = 0;
  int32_t height = 0;
  int rounds = 0;
  std::vector<FrameResult> frames;
  std::vector<DrawResult> draws;
};

// The most a render may cost next to the copy, 0 for none.
double TargetRatio(int32_t bits, bool colorize, bool oneThread);

std::string FormatBenchTable(const BenchReport& report);
std::string FormatBenchJson(const BenchReport& report);

}  // namespace tintora::cli
