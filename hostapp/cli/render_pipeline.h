// The jobs of a render run as a pipeline: later frames are read and earlier
// ones written while one is rendered, as many at once as the memory budget
// allows. The plug-in renders one frame at a time on the calling thread, with
// every core, so each frame's result is the one it has when rendered alone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render_files.h"
#include "render_interrupt.h"
#include "render_plan.h"
#include "render_stamp.h"
#include "runtime/core/instance.h"

namespace tintora::cli {

enum class FrameStatus { Written, Skipped, Failed };

struct FrameOutcome {
  size_t index = 0;  // of the job in the plan
  FrameStatus status = FrameStatus::Written;
  std::string error;  // when failed: one line naming the file at fault
  std::vector<std::string> notes;
  int64_t milliseconds = 0;  // from the start of its read to the end of its write
};

struct PipelineOptions {
  // A job whose output is a regular file that holds something is skipped.
  bool skipExisting = false;
  // A job whose output is there, no older than its input and stamped with
  // these settings is skipped.
  bool update = false;
  int framesInFlight = 0;  // at most this many frames at once; 0 chooses by cores
  RenderStamp stamp;       // written into every output
};

struct PipelineEnd {
  // The first job left unrendered because a signal came, or the job count.
  size_t firstNotRendered = 0;
  int framesInFlight = 0;  // the most frames that were under way at once
};

// Runs every job; calls started(index) as a job's render begins and
// finished(outcome) for each job, in job order, on the calling thread. A job
// that fails does not stop the others. When `interrupt` is requested, frames
// being read or rendered are dropped, frames being written are finished, and
// the run ends.
PipelineEnd RenderFrames(host::Instance& instance, const std::vector<FrameJob>& jobs,
                         const FileRenderOptions& options, const PipelineOptions& pipeline,
                         const InterruptWatch& interrupt,
                         const std::function<void(size_t index)>& started,
                         const std::function<void(const FrameOutcome&)>& finished);

}  // namespace tintora::cli
