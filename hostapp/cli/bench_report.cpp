/*
 * Turns one BenchReport into an aligned text table or a JSON document. Both formatters work out
 * throughput and percentages from the stored times through the same helpers, so their figures
 * agree, and a zero time gives 0 instead of a division by zero. TargetRatio stands apart: neither
 * formatter calls it, they only read the targetRatio already stored in each frame.
 */
#include "bench_report.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace tintora::cli {

namespace {

// The width becomes a double before the multiplication, so a large frame cannot overflow 32-bit
// integers.
double Megapixels(const BenchReport& report) {
  return double(report.width) * report.height / 1e6;
}

double Percent(double part, double whole) {
  return whole > 0.0 ? 100.0 * part / whole : 0.0;
}

// Holds at most 255 characters; snprintf cuts anything longer without a sign. The values pass
// through C varargs, so each must match its conversion, and a std::string has to be handed over as
// c_str().
std::string Line(const char* format, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

}  // namespace

// With several threads the limit is 1.5 at every depth. On one thread adjust gets 2.5, and
// colorize gets 1.5 except at 32 bits, where 0 stands for no target.
double TargetRatio(int32_t bits, bool colorize, bool oneThread) {
  if (!oneThread) return 1.5;
  if (!colorize) return 2.5;
  return bits == 32 ? 0.0 : 1.5;
}

std::string FormatBenchTable(const BenchReport& report) {
  std::string text = Line(
      "Frame %dx%d, %d rounds; times are medians, x copy the median of the "
      "rounds' ratios.\n\n",
      report.width, report.height, report.rounds);
  text +=
      "depth  mode      threads  render ms  Mpix/s   copy ms  x copy  target  tables ms  "
      "tables %\n";
  for (const FrameResult& r : report.frames) {
    const std::string target = r.targetRatio > 0.0 ? Line("%.1f", r.targetRatio) : "-";
    // Milliseconds become seconds for the rate: 1920x1080 is 2.0736 megapixels, so a 10 ms render
    // shows 207 Mpix/s.
    text += Line("%5d  %-8s  %7d  %9.2f  %7.0f  %8.2f  %6.2f  %6s  %9.3f  %7.2f%%\n", r.bits,
                 r.colorize ? "colorize" : "adjust", r.threads, r.renderMs,
                 r.renderMs > 0.0 ? Megapixels(report) / (r.renderMs / 1000.0) : 0.0, r.copyMs,
                 r.ratio, target.c_str(), r.tablesMs, Percent(r.tablesMs, r.renderMs));
  }
  if (!report.draws.empty()) {
    text += "\ndepth  draw event ms  of the fastest frame\n";
    for (const DrawResult& d : report.draws) {
      text += Line("%5d  %13.3f  %7.2f%% of %.2f ms\n", d.bits, d.drawMs,
                   Percent(d.drawMs, d.frameMs), d.frameMs);
    }
  }
  return text;
}

std::string FormatBenchJson(const BenchReport& report) {
  nlohmann::json frames = nlohmann::json::array();
  for (const FrameResult& r : report.frames) {
    nlohmann::json frame = {{"bits", r.bits},
                            {"mode", r.colorize ? "colorize" : "adjust"},
                            {"threads", r.threads},
                            {"renderMs", r.renderMs},
                            {"megapixelsPerSecond",
                             r.renderMs > 0.0 ? Megapixels(report) / (r.renderMs / 1000.0) : 0.0},
                            {"copyMs", r.copyMs},
                            {"ratioToCopy", r.ratio},
                            {"tablesMs", r.tablesMs},
                            {"tablesPercent", Percent(r.tablesMs, r.renderMs)}};
    // Null instead of 0 lets a reader of the JSON tell "no target" from a limit, as the dash does
    // in the table.
    frame["targetRatio"] = r.targetRatio > 0.0 ? nlohmann::json(r.targetRatio) : nullptr;
    frames.push_back(frame);
  }
  nlohmann::json draws = nlohmann::json::array();
  for (const DrawResult& d : report.draws) {
    draws.push_back({{"bits", d.bits},
                     {"drawMs", d.drawMs},
                     {"frameMs", d.frameMs},
                     {"percentOfFrame", Percent(d.drawMs, d.frameMs)}});
  }
  const nlohmann::json all = {{"width", report.width},
                              {"height", report.height},
                              {"rounds", report.rounds},
                              {"frames", frames},
                              {"drawEvents", draws}};
  return all.dump(2) + "\n";
}

}  // namespace tintora::cli
