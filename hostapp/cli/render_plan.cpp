/*
 * Turns the command line into a list of jobs. The frame list is parsed and cut to its chunk, the
 * output is judged to be a folder or a name, and each input is then expanded into its jobs. The
 * helpers hand back an error string, empty on success, and the first that is not empty ends the
 * planning.
 */
#include "render_plan.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "runtime/frame_list.h"
#include "runtime/frame_pattern.h"
#include "runtime/frame_time.h"

namespace tintora::cli {
namespace {

namespace fs = std::filesystem;

bool NamesAFolder(const std::string& output) {
  std::error_code error;
  // A trailing slash counts even when nothing exists there yet. The overload with an error code
  // answers false for a missing path instead of throwing.
  return (!output.empty() && output.back() == '/') || fs::is_directory(output, error);
}

// The frames of the run, after --chunk.
std::string ListFrames(const RenderPlanRequest& request, std::vector<int32_t>* frames) {
  if (request.frames.empty()) {
    return request.chunk.empty() ? "" : "--chunk " + request.chunk + " needs --frames";
  }
  host::FrameListResult list = host::ParseFrameList(request.frames);
  if (!list.error.empty()) return "--frames " + request.frames + ": " + list.error;
  *frames = std::move(list.frames);
  if (request.chunk.empty()) return "";
  host::FrameChunkResult chunk = host::ParseFrameChunk(request.chunk);
  if (!chunk.error.empty()) return "--chunk " + request.chunk + ": " + chunk.error;
  *frames = host::FramesOfChunk(*frames, chunk.chunk);
  return "";
}

// The jobs of one input, given where its output goes.
std::string PlanInput(const RenderPlanRequest& request, const std::string& input,
                      const std::string& output, const std::vector<int32_t>& frames,
                      std::vector<FrameJob>* jobs) {
  const host::FramePatternResult in = host::ParseFramePattern(input);
  if (!in.error.empty()) return input + ": " + in.error;
  const host::FramePatternResult out = host::ParseFramePattern(output);
  if (!out.error.empty()) return output + ": " + out.error;
  // Only a plain input without a frame list is a still. With --frames a plain input goes on to the
  // loop below and is rendered once for each frame, at that frame's time.
  if (!in.pattern.hasFrame && request.frames.empty()) {
    jobs->push_back({in.pattern.prefix, out.pattern.prefix, 0, false});
    return "";
  }
  if (request.frames.empty()) return input + " names a frame sequence: give --frames";
  // A single frame may go to a plain name, but with frames 1 to 3 and out.exr three jobs would
  // write the same file.
  if (!out.pattern.hasFrame && frames.size() > 1) {
    return output + " needs a frame number (such as %04d or #) to hold several frames";
  }
  for (int32_t frame : frames) {
    jobs->push_back({host::ExpandFramePattern(in.pattern, frame),
                     host::ExpandFramePattern(out.pattern, frame), host::KeyTimeOfFrame(frame),
                     true});
  }
  return "";
}

}  // namespace

RenderPlan PlanRender(const RenderPlanRequest& request) {
  RenderPlan plan;
  std::vector<int32_t> frames;
  if (plan.error = ListFrames(request, &frames); !plan.error.empty()) return plan;
  const bool intoFolder = NamesAFolder(request.output);
  if (request.inputs.size() > 1 && !intoFolder) {
    plan.error = "several inputs are written into a folder: " + request.output +
                 " is not one (end it with '/' to make it)";
    return plan;
  }
  if (intoFolder) plan.outputFolder = request.output;
  std::set<std::string> names;
  for (const std::string& input : request.inputs) {
    std::string output = request.output;
    if (intoFolder) {
      const std::string name = fs::path(input).filename().string();
      // Only the file name is carried into the folder, so a/x.exr and b/x.exr would both become
      // x.exr there; the second insert fails and stops the run before it starts.
      if (!names.insert(name).second) {
        plan.error =
            "two inputs named " + name + " would be written to the same file in " + request.output;
        return plan;
      }
      output = (fs::path(request.output) / name).string();
    }
    if (plan.error = PlanInput(request, input, output, frames, &plan.jobs); !plan.error.empty()) {
      // Drops the jobs of earlier inputs, so a plan with an error never holds part of a run.
      plan.jobs.clear();
      return plan;
    }
  }
  plan.sequence = plan.jobs.size() > 1 || !request.frames.empty();
  return plan;
}

}  // namespace tintora::cli
