#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "command_options.h"
#include "commands.h"
#include "open_session.h"
#include "pipe_formats.h"
#include "pipe_frames.h"
#include "pipe_stream.h"
#include "render_interrupt.h"
#include "render_settings.h"
#include "runtime/core/clamp_world.h"
#include "runtime/core/frame_render.h"
#include "runtime/core/render_bands.h"
#include "runtime/images/image_file.h"
#include "runtime/session/session.h"

namespace tintora::cli {

namespace {

struct PipeOptions {
  std::string size;
  std::string pixelFormat;
  std::vector<std::string> sets;
  std::string colorize;
  int32_t depth = 0;
  bool clamp = false;
  int32_t startFrame = 0;
  int threads = 0;
  host::SessionRequest session;
};

constexpr const char* CommandName = "pipe";

// One frame is read while one renders and one is written.
constexpr int FramesInFlight = 3;

std::string Megabytes(int64_t bytes) {
  return std::to_string((bytes + (int64_t{1} << 20) - 1) >> 20) + " MB";
}

// Frames that a world cannot hold, or whose frames in flight would not fit the
// memory, are refused before anything is read.
std::string CheckFrames(const PipeFormat& format, FrameSize size, int32_t depth,
                        const std::string& sizeText) {
  const int64_t rowBytes = host::AlignedRowBytes(size.width, host::PixelFormatForBits(depth));
  if (rowBytes < 0) {
    return "--size " + sizeText + ": rows of " + std::to_string(size.width) +
           " pixels are wider than a world holds";
  }
  const int64_t budget = host::DefaultMemoryBudget();
  const int64_t worlds = 2 * rowBytes * host::BandRows(size.width, size.height);
  const int64_t pixels = int64_t{size.width} * size.height;
  if (worlds >= budget || pixels > (budget - worlds) / (FramesInFlight * PixelBytesOf(format))) {
    return "--size " + sizeText + ": " + std::to_string(FramesInFlight) + " frames of " +
           format.name + " in flight would take more than the memory budget of " +
           Megabytes(budget) + " (half the physical memory)";
  }
  return "";
}

struct FrameRenderer {
  host::Instance& instance;
  int32_t depth = 0;
  bool clamp = false;
  host::OwnedWorld source;
  host::OwnedWorld result;

  // Band by band in place, as a file is rendered: each band's pixels are in
  // the worlds before its rows are written back.
  std::string Render(RawFrame& frame, int32_t time) {
    const int32_t height = frame.size.height;
    const int32_t bandRows = host::BandRows(frame.size.width, height);
    for (int32_t first = 0; first < height; first += bandRows) {
      const int32_t rows = std::min(bandRows, height - first);
      int32_t error = FillWorld(frame, depth, first, rows, source);
      const EffectWorld& in = *source.record();
      if (error == 0 && result.record()->height != rows) {
        error = host::OwnedWorld::Make(in.width, in.height, in.pixelFormat, result);
      }
      if (error != 0) return "no world for its pixels (error " + std::to_string(error) + ")";
      host::FrameRender render;
      render.input = &in;
      render.output = result.record();
      render.time = time;
      const host::Outcome outcome = host::RenderFrameAt(instance, render);
      if (outcome.error != 0) {
        return "the effect failed with error " + std::to_string(outcome.error) +
               (outcome.ShowsMessage() ? ": " + outcome.message : "");
      }
      if (clamp) host::ClampFloatColours(*result.record());
      StoreWorld(*result.record(), frame, first);
    }
    return "";
  }
};

std::string FramesBefore(int64_t written) {
  return written == 1 ? "the frame before it is written"
                      : "the " + std::to_string(written) + " frames before it are written";
}

CommandResult RunPipe(const PipeOptions& options) {
  const PipeFormat* format = FindPipeFormat(options.pixelFormat);
  if (format == nullptr) {
    return Failed("--pix-fmt " + options.pixelFormat + ": expected one of " + PipeFormatNames(),
                  StatusBadCommandLine);
  }
  FrameSize size;
  if (std::string error = ParseFrameSize(options.size, &size); !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }
  const int32_t depth = options.depth != 0 ? options.depth : DepthOf(format->samples);
  if (std::string error = CheckFrames(*format, size, depth, options.size); !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }

  CommandResult failure;
  std::unique_ptr<host::Session> session = OpenSession(options.session, CommandName, &failure);
  if (session == nullptr) return failure;
  PrintDetail(CommandName, "plug-in " + session->Plugin().Path());
  session->GetHost().SetThreadCount(options.threads);
  if (std::string error =
          ApplySettingOptions(session->GetInstance(), options.colorize, options.sets);
      !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }
  const bool premultiplied = ChooseAlpha("", *session).mode == host::AlphaMode::Premultiplied;

  const int64_t frameBytes = FrameBytesOf(*format, size);
  std::unique_ptr<uint8_t[]> buffers[FramesInFlight];
  for (auto& buffer : buffers) buffer.reset(new uint8_t[size_t(frameBytes)]);
  const auto frameOf = [&](int64_t index) {
    return RawFrame{format, size, buffers[index % FramesInFlight].get(), premultiplied};
  };

  WidenPipe(STDIN_FILENO);
  WidenPipe(STDOUT_FILENO);
  IgnoreBrokenPipe brokenPipe;
  InterruptWatch interrupt;
  std::atomic<bool> stopReading = false;
  const auto readInto = [&](int64_t index) {
    return std::async(std::launch::async, [&, data = frameOf(index).data] {
      return ReadFrame(STDIN_FILENO, data, frameBytes,
                       [&] { return stopReading.load() || interrupt.Requested(); });
    });
  };

  FrameRenderer renderer{session->GetInstance(), depth, options.clamp, {}, {}};
  std::future<FrameRead> reading = readInto(0);
  std::future<FrameWrite> writing;
  int64_t written = 0;
  const auto frameName = [&](int64_t index) {
    return "frame " + std::to_string(int64_t{options.startFrame} + index);
  };
  // Frames are written in order, so the one whose write failed is the one
  // after those written.
  const auto finishWriting = [&]() -> std::string {
    if (!writing.valid()) return "";
    const FrameWrite write = writing.get();
    if (write.closed) {
      return "standard output was closed by its reader at " + frameName(written) + "; " +
             FramesBefore(written);
    }
    if (!write.error.empty()) {
      return "cannot write " + frameName(written) + " to standard output: " + write.error;
    }
    ++written;
    return "";
  };
  const auto stop = [&](const std::string& message) {
    stopReading = true;
    if (reading.valid()) reading.wait();
    return Failed(message);
  };

  for (int64_t index = 0;; ++index) {
    const FrameRead read = reading.get();
    // A frame read but not yet rendered when a signal comes is dropped, as
    // render drops it.
    if (read.end != ReadEnd::Frame || interrupt.Requested()) {
      if (std::string error = finishWriting(); !error.empty()) return Failed(error);
      switch (read.end) {
        case ReadEnd::End:
          PrintDetail(CommandName, std::to_string(written) + " frames");
          return {};
        case ReadEnd::Short:
          return Failed("standard input ended " + std::to_string(read.bytes) + " bytes into " +
                        frameName(index) + " (a " + options.size + " " + format->name +
                        " frame is " + std::to_string(frameBytes) + " bytes); " +
                        FramesBefore(written));
        case ReadEnd::Failed:
          return Failed("cannot read " + frameName(index) + " from standard input: " + read.error);
        default:
          return Failed(std::string(interrupt.Reason()) + " before " + frameName(index) + "; " +
                            FramesBefore(written),
                        interrupt.ExitCode());
      }
    }
    const int64_t time = int64_t{options.startFrame} + index;
    if (time > std::numeric_limits<int32_t>::max()) {
      const std::string error = finishWriting();
      return stop(!error.empty() ? error : frameName(index) + ": frame numbers end at 2147483647");
    }
    reading = readInto(index + 1);
    RawFrame frame = frameOf(index);
    const std::string renderError = renderer.Render(frame, int32_t(time));
    if (std::string error = finishWriting(); !error.empty()) return stop(error);
    if (!renderError.empty()) return stop("cannot render " + frameName(index) + ": " + renderError);
    writing = std::async(std::launch::async, [&, data = frame.data] {
      return WriteFrame(STDOUT_FILENO, data, frameBytes);
    });
  }
}

}  // namespace

void AddPipeCommand(CLI::App& app, CommandResult& result) {
  auto options = std::make_shared<PipeOptions>();
  CLI::App* pipe = app.add_subcommand(
      CommandName,
      "Renders raw video frames from standard input through the effect onto standard output, "
      "frame by frame as they come (ffmpeg ... -f rawvideo - | tintora pipe ... | ffmpeg -f "
      "rawvideo ...); standard output carries only frames, every message goes to standard error");
  pipe->add_option("--size", options->size, "WIDTHxHEIGHT of every frame (1920x1080)")->required();
  pipe->add_option("--pix-fmt", options->pixelFormat,
                   "The frames' pixel format, by ffmpeg's name: " + PipeFormatNames() +
                       " (8 and 16 bits little-endian interleaved, or float planes in the "
                       "order G, B, R, A). Alpha is straight unless the preset says "
                       "premultiplied; float values go in and out as they are")
      ->required();
  AddPresetOption(*pipe, options->session);
  AddSetOption(*pipe, options->sets);
  AddColorizeOption(*pipe, options->colorize);
  pipe->add_option("--start-frame", options->startFrame,
                   "The first frame's number; each frame renders at time = its number, so "
                   "keyframed settings follow the video (default 0)");
  AddDepthOption(*pipe, options->depth, "by default the frames' own (8, 16, or 32 for float)");
  AddClampOption(*pipe, options->clamp);
  AddThreadsOption(*pipe, options->threads);
  AddPluginOption(*pipe, options->session.pluginPath);
  pipe->callback([options, &result] { result = RunPipe(*options); });
}

}  // namespace tintora::cli
