#include "render_pipeline.h"

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <future>
#include <system_error>
#include <thread>

#include "runtime/core/safe_write.h"
#include "runtime/images/frames_in_flight.h"

namespace tintora::cli {
namespace {

// A sanitizer's allocator owns the heap: glibc's trim run beside it leaves
// glibc's arena counts wrong, and a thread then aborts as it exits.
void ReturnFreedMemory() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  malloc_trim(0);
#endif
}

using Clock = std::chrono::steady_clock;

enum class Stage { Reading, Writing, Done };

struct Slot {
  size_t index;
  Clock::time_point start;
  Stage stage = Stage::Reading;
  std::future<FileRead> read;
  std::future<FileRenderResult> write;
  FrameOutcome outcome;
};

int DefaultFramesInFlight() {
  // Reading and writing a frame take a core or two each for most formats
  // and the render uses every core for a short time; past four frames (on
  // 15 cores) a run gains a few percent and holds a frame's memory more for
  // each.
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  return std::clamp((cores + 3) / 4, 2, 4);
}

// What stands at a job's output for --skip-existing and --update: only a
// regular file that holds something is a finished frame (a temporary file
// has another name, and a run killed before its rename leaves nothing at the
// output's). An empty file is rendered again; anything else (made since the
// run was planned) fails the frame.
enum class Existing { Missing, Finished, Empty };

Existing ExistingOutput(const std::string& output) {
  struct stat status {};
  if (stat(output.c_str(), &status) != 0) return Existing::Missing;
  return status.st_size > 0 ? Existing::Finished : Existing::Empty;
}

// --update's test: the output was made from this input as it is now, with
// these settings. A file whose format keeps no stamp cannot tell, and is
// rendered again.
bool UpToDate(const FrameJob& job, const RenderStamp& stamp, std::vector<std::string>* notes) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_time_type output = fs::last_write_time(job.output, error);
  if (error) return false;
  const fs::file_time_type input = fs::last_write_time(job.input, error);
  if (error || output < input) return false;
  const std::string stamped = StampedSettings(job.output);
  if (stamped.empty()) {
    notes->push_back(
        "\"" + job.output +
        "\": holds no settings stamp to compare (TIFF and DPX files cannot hold one), so "
        "--update renders it again");
  }
  return stamped == stamp.settings;
}

int64_t MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

PipelineEnd RenderFrames(host::Instance& instance, const std::vector<FrameJob>& jobs,
                         const FileRenderOptions& options, const PipelineOptions& pipeline,
                         const InterruptWatch& interrupt,
                         const std::function<void(size_t index)>& started,
                         const std::function<void(const FrameOutcome&)>& finished) {
  const int most = pipeline.framesInFlight > 0 ? pipeline.framesInFlight : DefaultFramesInFlight();
  const int64_t budget = options.limits.maxMemoryBytes > 0 ? options.limits.maxMemoryBytes
                                                           : host::DefaultMemoryBudget();
  // One frame at a time until the first frame tells how large frames are.
  int inFlight = 1;
  bool sized = false;
  PipelineEnd end;
  end.firstNotRendered = jobs.size();
  std::deque<Slot> slots;
  size_t next = 0;
  bool stopped = false;

  const auto launch = [&] {
    while (!stopped && !interrupt.Requested() && next < jobs.size() &&
           int(slots.size()) < inFlight) {
      Slot& slot = slots.emplace_back();
      slot.index = next++;
      slot.start = Clock::now();
      slot.outcome.index = slot.index;
      const FrameJob& job = jobs[slot.index];
      if (pipeline.skipExisting || pipeline.update) {
        if (std::string why = host::WhyNotWritable(job.output); !why.empty()) {
          slot.stage = Stage::Done;
          slot.outcome.status = FrameStatus::Failed;
          slot.outcome.error = "cannot write \"" + job.output + "\": " + why;
          continue;
        }
        const Existing existing = ExistingOutput(job.output);
        if (existing == Existing::Empty) {
          slot.outcome.notes.push_back("\"" + job.output +
                                       "\": is empty, not a finished frame; rendered again");
        }
        if (existing == Existing::Finished &&
            (pipeline.skipExisting || UpToDate(job, pipeline.stamp, &slot.outcome.notes))) {
          slot.stage = Stage::Done;
          slot.outcome.status = FrameStatus::Skipped;
          continue;
        }
      }
      FileRenderOptions frameOptions = options;
      frameOptions.time = job.time;
      slot.read = std::async(std::launch::async, ReadFrameFile, job.input, job.output,
                             std::move(frameOptions));
    }
    end.framesInFlight = std::max(end.framesInFlight, int(slots.size()));
  };

  const auto fail = [](Slot& slot, std::string error) {
    slot.stage = Stage::Done;
    slot.outcome.status = FrameStatus::Failed;
    slot.outcome.error = std::move(error);
  };

  // Renders the earliest frame that has been read, if any is being read.
  const auto renderOne = [&]() -> bool {
    auto reading = std::find_if(slots.begin(), slots.end(),
                                [](const Slot& slot) { return slot.stage == Stage::Reading; });
    if (reading == slots.end()) return false;
    Slot& slot = *reading;
    if (interrupt.Requested() && !stopped) {
      stopped = true;
      end.firstNotRendered = slot.index;
    }
    if (stopped) {
      // Dropped: its read finishes and its pixels go.
      slot.read.wait();
      slots.erase(reading, slots.end());
      return true;
    }
    FileRead read = slot.read.get();
    // A signal that came while the frame was read drops it: nothing of it
    // has been rendered or written.
    if (interrupt.Requested()) {
      stopped = true;
      end.firstNotRendered = slot.index;
      slots.erase(reading, slots.end());
      return true;
    }
    if (!read.error.empty()) {
      fail(slot, std::move(read.error));
      return true;
    }
    const FrameJob& job = jobs[slot.index];
    if (!sized) {
      sized = true;
      const host::FrameMemory frame =
          host::FrameMemoryOf(read.file, options.outDepth, host::WriterKeepsImage(job.output));
      inFlight = host::FramesInFlight(frame, budget, most, pipeline.framesInFlight > 0);
    }
    started(slot.index);
    FileRenderOptions frameOptions = options;
    frameOptions.time = job.time;
    FileRenderResult rendered =
        RenderFrameFile(instance, job.input, job.output, frameOptions, read.file);
    slot.outcome.notes.insert(slot.outcome.notes.end(), rendered.notes.begin(),
                              rendered.notes.end());
    if (!rendered.error.empty()) {
      fail(slot, std::move(rendered.error));
      return true;
    }
    // Nor is a frame begun to be written once a signal has come: encoding
    // and writing can take as long as the render.
    if (interrupt.Requested()) {
      stopped = true;
      end.firstNotRendered = slot.index;
      slots.erase(reading, slots.end());
      return true;
    }
    StampImage(read.file, pipeline.stamp);
    slot.stage = Stage::Writing;
    slot.write = std::async(std::launch::async,
                            [file = std::move(read.file), output = job.output, options]() mutable {
                              FileRenderResult written = WriteFrameFile(file, output, options);
                              // The frame's pixels and the encoder's buffers go back to
                              // the system now rather than when the allocator next needs
                              // room: a sequence would hold frames' worth of freed memory.
                              file = host::ImageFile();
                              ReturnFreedMemory();
                              return written;
                            });
    return true;
  };

  // Reports the frames at the front that are done, in order.
  const auto reportDone = [&](bool wait) {
    while (!slots.empty()) {
      Slot& front = slots.front();
      if (front.stage == Stage::Writing) {
        if (!wait && front.write.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
          return;
        }
        FileRenderResult written = front.write.get();
        front.outcome.notes.insert(front.outcome.notes.end(), written.notes.begin(),
                                   written.notes.end());
        if (written.error.empty()) {
          front.outcome.status = FrameStatus::Written;
        } else {
          front.outcome.status = FrameStatus::Failed;
          front.outcome.error = std::move(written.error);
        }
        front.stage = Stage::Done;
      }
      if (front.stage != Stage::Done) return;
      front.outcome.milliseconds = MillisecondsSince(front.start);
      finished(front.outcome);
      slots.pop_front();
      wait = false;
    }
  };

  for (;;) {
    launch();
    const bool rendered = renderOne();
    reportDone(false);
    if (rendered) continue;
    if (slots.empty()) {
      if (next >= jobs.size() || stopped) break;
      if (interrupt.Requested()) {
        end.firstNotRendered = next;
        break;
      }
    }
    // Nothing to render: the front frame is being written.
    reportDone(true);
  }
  return end;
}

}  // namespace tintora::cli
