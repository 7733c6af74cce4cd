// What a render run reads and writes: the command line's inputs, output and
// frame list turned into one job per output file, before anything is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tintora::cli {

struct FrameJob {
  std::string input;
  std::string output;
  int32_t time = 0;       // in keyframe units: the frame's moment in a sequence, 0 for a still
  bool numbered = false;  // one frame of a sequence
};

struct RenderPlanRequest {
  std::vector<std::string> inputs;  // files or patterns (shot.%04d.exr, shot.1-10#.exr)
  std::string output;               // a file, a pattern, or a folder (existing, or ending in '/')
  std::string frames;               // the frame list, empty: the pattern's own or those on disk
  std::string chunk;                // "I/N", empty for the whole list
};

struct RenderPlan {
  std::vector<FrameJob> jobs;
  std::string outputFolder;        // set when the outputs go into a folder that may need making
  bool sequence = false;           // more than one job, or numbered frames
  std::vector<std::string> notes;  // frames missing from a sequence found on disk
  std::string error;               // a fault of the command line; empty on success
};

RenderPlan PlanRender(const RenderPlanRequest& request);

// Checked for the whole plan before any file is read or written: every
// output is missing or a regular file (a FIFO's reader would wait for ever
// on a file put in its place), and unless `force` no output is any job's
// input (by canonical path, or the same file through another name), so that
// no frame overwrites another frame's input. Empty, or the first fault.
std::string CheckPlanOutputs(const std::vector<FrameJob>& jobs, bool force);

}  // namespace tintora::cli
