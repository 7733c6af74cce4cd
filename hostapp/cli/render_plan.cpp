/*
 * Turns the inputs and the output of a request into a flat list of jobs, each with one input path,
 * one output path and a time. PlanRender takes the inputs in turn, reads both names as frame
 * patterns and expands them for each frame; the first error ends the plan. CheckPlanOutputs is a
 * separate call on finished jobs that looks at the disk. Errors travel as strings, where empty
 * means success.
 */
#include "render_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "runtime/core/frame_list.h"
#include "runtime/core/frame_pattern.h"
#include "runtime/core/frame_time.h"
#include "runtime/core/safe_write.h"
#include "runtime/images/frame_files.h"
#include "runtime/images/image_file.h"

namespace tintora::cli {
namespace {

namespace fs = std::filesystem;

// A trailing '/' is enough, so a folder that does not exist yet can be named. With the error code,
// a path that cannot be examined counts as no folder instead of throwing.
bool NamesAFolder(const std::string& output) {
  std::error_code error;
  return (!output.empty() && output.back() == '/') || fs::is_directory(output, error);
}

// The frames of one input: --frames, the pattern's inline list, or those
// found on disk; then --chunk's share of them.
std::string ListFrames(const RenderPlanRequest& request, const std::string& input,
                       const host::FramePattern& pattern, std::vector<int32_t>* frames,
                       std::vector<std::string>* notes) {
  if (!pattern.frames.empty() && !request.frames.empty()) {
    return input + " names its frames (" + pattern.frames +
           "): give them there or with --frames, not both";
  }
  const std::string& given = request.frames.empty() ? pattern.frames : request.frames;
  // A named list wins over the disk: its frames are taken without looking whether their files
  // exist.
  if (!given.empty()) {
    host::FrameListResult list = host::ParseFrameList(given);
    if (!list.error.empty()) {
      return (request.frames.empty() ? input : "--frames " + given) + ": " + list.error;
    }
    *frames = std::move(list.frames);
  } else if (pattern.hasFrame) {
    host::FramesFound found = host::FindFramesOnDisk(pattern, input);
    if (!found.error.empty()) return found.error;
    // Gaps are a note, not an error. With frames 1, 2 and 5 on disk, 3 and 4 are noted as missing
    // and the 3 found are rendered.
    if (!found.missing.empty()) {
      notes->push_back(input + ": frames " + host::FrameListText(found.missing) +
                       " are missing between " + std::to_string(found.frames.front()) + " and " +
                       std::to_string(found.frames.back()) + "; the " +
                       std::to_string(found.frames.size()) + " found are rendered");
    }
    *frames = std::move(found.frames);
  }
  // The share is taken from the complete list, so runs with different chunks must start from the
  // same frames to fit together.
  if (request.chunk.empty()) return "";
  host::FrameChunkResult chunk = host::ParseFrameChunk(request.chunk);
  if (!chunk.error.empty()) return "--chunk " + request.chunk + ": " + chunk.error;
  *frames = host::FramesOfChunk(*frames, chunk.chunk);
  return "";
}

// The jobs of one input, given where its output goes.
std::string PlanInput(const RenderPlanRequest& request, const std::string& input,
                      const std::string& output, std::vector<FrameJob>* jobs,
                      std::vector<std::string>* notes) {
  const host::FramePatternResult in = host::ParseFramePattern(input);
  if (!in.error.empty()) return input + ": " + in.error;
  const host::FramePatternResult out = host::ParseFramePattern(output);
  if (!out.error.empty()) return output + ": " + out.error;
  // An inline list in the output passes only when its text equals the input's, as it does when
  // PlanRender puts the input's own file name into a folder.
  if (!out.pattern.frames.empty() && out.pattern.frames != in.pattern.frames) {
    return output + ": the frames are named by the input; write the output with a plain # or %04d";
  }
  // A single still: one job at time 0, not numbered. A chunk has no list to divide here, so it is
  // refused.
  if (!in.pattern.hasFrame && request.frames.empty()) {
    if (!request.chunk.empty())
      return "--chunk " + request.chunk + " needs --frames or a frame pattern";
    jobs->push_back({in.pattern.prefix, out.pattern.prefix, 0, false});
    return "";
  }
  std::vector<int32_t> frames;
  if (std::string error = ListFrames(request, input, in.pattern, &frames, notes); !error.empty()) {
    return error;
  }
  // Without a number every frame would expand to the same output path. A single frame may still go
  // to a plain name.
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

// Where a name leads: its canonical path (of where it would be, for a file
// not there yet), and the file itself when it exists.
struct FileIdentity {
  std::string canonical;
  bool exists = false;
  // Device and inode together, since inode numbers repeat across file systems. Meaningful only
  // when `exists` is true.
  std::pair<dev_t, ino_t> inode{};
};

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(path, error);
  // If links cannot be resolved, the absolute path with its "." and ".." folded by text stands in.
  identity.canonical =
      error ? fs::absolute(path, error).lexically_normal().string() : canonical.string();
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    identity.exists = true;
    identity.inode = {status.st_dev, status.st_ino};
  }
  return identity;
}

// The frame number is recovered from the job's time, which was made from it in PlanInput.
std::string InputName(const FrameJob& job) {
  return job.numbered
             ? "frame " + std::to_string(host::FrameOfKeyTime(job.time)) + "'s input " + job.input
             : "the input " + job.input;
}

}  // namespace

// Runs in two passes: whether each output can be written, then whether one would replace an input.
// `force` lifts only the second.
std::string CheckPlanOutputs(const std::vector<FrameJob>& jobs, bool force) {
  // Frames of one pattern share an extension: each format is asked once.
  std::set<std::string> formatsChecked;
  for (const FrameJob& job : jobs) {
    if (std::string why = host::WhyNotWritable(job.output); !why.empty()) {
      return "cannot write \"" + job.output + "\": " + why;
    }
    if (formatsChecked.insert(fs::path(job.output).extension().string()).second) {
      if (std::string why = host::WhyFormatNotWritten(job.output); !why.empty()) {
        return "cannot write \"" + job.output + "\": " + why;
      }
    }
  }
  if (force) return "";
  std::map<std::string, size_t> byPath;
  std::map<std::pair<dev_t, ino_t>, size_t> byInode;
  for (size_t j = 0; j < jobs.size(); ++j) {
    const FileIdentity input = IdentityOf(jobs[j].input);
    // The first job that reads a path keeps the entry when several jobs share an input.
    byPath.emplace(input.canonical, j);
    if (input.exists) byInode.emplace(input.inode, j);
  }
  // Every input is recorded before the first output is compared, because an output may be a later
  // job's input. For jobs a.exr to b.exr and b.exr to c.exr, the first is refused, with clash 1.
  for (size_t j = 0; j < jobs.size(); ++j) {
    const FileIdentity output = IdentityOf(jobs[j].output);
    auto found = byPath.find(output.canonical);
    // The job count stands for no clash, as no job has that index.
    size_t clash = found != byPath.end() ? found->second : jobs.size();
    // Paths that differ can still be one file, as hard links are; the inode shows it.
    if (clash == jobs.size() && output.exists) {
      if (auto same = byInode.find(output.inode); same != byInode.end()) clash = same->second;
    }
    if (clash == jobs.size()) continue;
    if (clash == j)
      return "will not write " + jobs[j].output + " over its input (use --force to allow it)";
    return "will not write " + jobs[j].output + ": it is " + InputName(jobs[clash]) +
           " (use --force to allow it)";
  }
  return "";
}

RenderPlan PlanRender(const RenderPlanRequest& request) {
  RenderPlan plan;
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
    // The input's file name is kept with its pattern, so shots/a.%04d.exr into out/ becomes
    // out/a.%04d.exr and is expanded later.
    if (intoFolder) {
      const std::string name = fs::path(input).filename().string();
      if (!names.insert(name).second) {
        plan.error =
            "two inputs named " + name + " would be written to the same file in " + request.output;
        return plan;
      }
      output = (fs::path(request.output) / name).string();
    }
    if (plan.error = PlanInput(request, input, output, &plan.jobs, &plan.notes);
        !plan.error.empty()) {
      // Jobs of earlier inputs are already in the list; they go too, so a failed plan holds none.
      plan.jobs.clear();
      return plan;
    }
  }
  // One numbered frame is already a sequence, and so are two plain stills; a lone still is not.
  plan.sequence =
      plan.jobs.size() > 1 || std::any_of(plan.jobs.begin(), plan.jobs.end(),
                                          [](const FrameJob& job) { return job.numbered; });
  return plan;
}

}  // namespace tintora::cli
