// What a render run tells as it goes: a progress bar on a terminal, one line
// per frame in a log, or one JSON object per frame for a farm's tools; then
// the failed frames and a summary.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "render_log.h"
#include "render_pipeline.h"
#include "render_plan.h"
#include "render_progress.h"
#include "runtime/core/host.h"

namespace tintora::cli {

class RunReport {
 public:
  RunReport(host::Host& host, const RenderPlan& plan, LogStyle style);

  void Started(size_t index);
  void Finished(const FrameOutcome& outcome);
  // After the run: each failed frame on a line of its own on standard error,
  // then the summary. The number of frames that failed.
  int64_t Close();

  int64_t Failed() const { return failed_; }
  // The first failure, for a run of one job, whose error is the command's.
  const std::string& FirstError() const { return firstError_; }

 private:
  void Note(const std::string& note);
  std::string Name(size_t index) const;

  const RenderPlan& plan_;
  LogStyle style_;
  std::unique_ptr<RenderProgress> bar_;
  std::set<std::string> noted_;
  std::vector<std::string> failures_;
  std::string firstError_;
  int64_t written_ = 0, skipped_ = 0, failed_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace tintora::cli
