/*
 * Tells how a render run goes, in a style settled once at construction from the --log choice, the
 * verbosity and the plan. Finished is the hub: it prints a frame's notes, counts its outcome, then
 * writes a JSON line, a plain line or a bar update. Failures are gathered there, and Close prints
 * those of a sequence before the summary, so it comes after the last Finished. The plan is held by
 * reference and must outlive the report.
 */
#include "render_report.h"

#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "command_result.h"
#include "verbosity.h"

namespace tintora::cli {
namespace {

constexpr const char* CommandName = "render";

const char* StatusName(FrameStatus status) {
  switch (status) {
    case FrameStatus::Written:
      return "written";
    case FrameStatus::Skipped:
      return "skipped";
    case FrameStatus::Failed:
      // Failed leaves the switch for the shared return, which also gives a value outside the cases
      // a name.
      break;
  }
  return "failed";
}

// -q keeps the records --log json asks for, which a farm's tools read rather
// than a person, and drops the rest.
LogStyle Resolve(LogStyle style, const RenderPlan& plan) {
  if (style == LogStyle::Json) return style;
  const Verbosity verbosity = CurrentVerbosity();
  // Quiet outranks a style asked for by name, JSON apart.
  if (verbosity == Verbosity::Quiet) return LogStyle::Quiet;
  if (style != LogStyle::Auto) return style;
  // Under auto a still gets its line only when verbose. A sequence gets the bar only if standard
  // error is a terminal, since the bar's redraw codes would litter a redirected log.
  if (!plan.sequence) return verbosity == Verbosity::Verbose ? LogStyle::Lines : LogStyle::Quiet;
  return isatty(STDERR_FILENO) == 1 ? LogStyle::Bar : LogStyle::Lines;
}

}  // namespace

RunReport::RunReport(host::Host& host, const RenderPlan& plan, LogStyle style)
    : plan_(plan), style_(Resolve(style, plan)) {
  // The other methods test the pointer alone, as it is set in the bar style and no other. The bar
  // counts in 32 bits, so a larger plan is capped.
  if (style_ == LogStyle::Bar) {
    bar_ = std::make_unique<RenderProgress>(host,
                                            int32_t(std::min<size_t>(plan.jobs.size(), INT32_MAX)));
  }
}

std::string RunReport::Name(size_t index) const {
  const FrameJob& job = plan_.jobs[index];
  return job.numbered ? "frame " + std::to_string(job.time) : job.input;
}

void RunReport::Started(size_t index) {
  if (bar_) bar_->StartFrame(int32_t(index), plan_.jobs[index].input);
}

void RunReport::Note(const std::string& note) {
  // A sequence says each once, not once a frame.
  const std::string key = plan_.sequence ? note.substr(note.find(": ") + 2) : note;
  if (!noted_.insert(key).second) return;
  // The bar's line is wiped first, or the note would run on from the end of it; the next draw
  // brings the bar back.
  if (bar_) bar_->Clear();
  PrintNote(CommandName, note);
}

void RunReport::Finished(const FrameOutcome& outcome) {
  for (const std::string& note : outcome.notes) Note(note);
  const FrameJob& job = plan_.jobs[outcome.index];
  switch (outcome.status) {
    case FrameStatus::Written:
      ++written_;
      break;
    case FrameStatus::Skipped:
      ++skipped_;
      break;
    case FrameStatus::Failed:
      ++failed_;
      if (firstError_.empty()) firstError_ = outcome.error;
      failures_.push_back(plan_.sequence ? Name(outcome.index) + ": " + outcome.error
                                         : outcome.error);
      break;
  }
  if (style_ == LogStyle::Json) {
    nlohmann::json line = {{"input", job.input},
                           {"output", job.output},
                           {"status", StatusName(outcome.status)},
                           {"ms", outcome.milliseconds}};
    if (job.numbered) line["frame"] = job.time;
    if (outcome.status == FrameStatus::Failed) line["error"] = outcome.error;
    // File names may hold bytes that are not UTF-8, on which dump throws by default; replace puts
    // a substitute character there instead.
    PrintLogLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  } else if (style_ == LogStyle::Lines) {
    std::string line = (job.numbered ? "frame " + std::to_string(job.time) + "  " : "") +
                       job.output + "  " + std::to_string(outcome.milliseconds) + " ms  " +
                       StatusName(outcome.status);
    PrintLogLine(line);
  } else if (bar_) {
    // Skipped and failed frames count as done too: 5 written, 2 skipped and 1 failed move the bar
    // to 8.
    bar_->FramesDone(int32_t(written_ + skipped_ + failed_));
  }
}

int64_t RunReport::Close() {
  // Destroying the bar unhooks its callback from the host and clears its line before anything
  // below is printed.
  if (bar_) bar_.reset();
  // A still's failure is the command's error, said once by main.
  if (plan_.sequence) {
    for (const std::string& failure : failures_) PrintCommandLine(CommandName, failure);
  }
  if (style_ == LogStyle::Quiet) return failed_;
  const int64_t total = written_ + skipped_ + failed_;
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start_)
                                .count();
  if (style_ == LogStyle::Json) {
    // "frames" is how many the run had to do: fewer done than that, and it
    // was stopped.
    nlohmann::json summary = JsonSummary(written_, skipped_, failed_, milliseconds);
    summary["summary"]["frames"] = plan_.jobs.size();
    PrintLogLine(summary.dump());
    return failed_;
  }
  const std::string summary = std::to_string(total) + (total == 1 ? " frame: " : " frames: ") +
                              std::to_string(written_) + " written, " + std::to_string(skipped_) +
                              " skipped, " + std::to_string(failed_) + " failed in " +
                              std::to_string(milliseconds) + " ms";
  if (style_ == LogStyle::Lines) {
    PrintLogLine(summary);
  } else {
    // Only the bar style gets here: JSON and quiet have returned, and Resolve never leaves auto.
    PrintCommandLine(CommandName, summary);
  }
  return failed_;
}

}  // namespace tintora::cli
