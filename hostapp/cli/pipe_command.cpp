/*
 * Checks the command line for a raw video run, opens the plug-in session, applies the settings and
 * hands the frame loop to PipeFrames. The checks that need no plug-in come first, so a wrong size
 * or format is refused before a session is opened. Standard output carries the frames themselves,
 * so nothing in this code may print text there. Errors travel as strings, where empty means
 * success, until RunPipe turns them into a CommandResult.
 */
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_options.h"
#include "commands.h"
#include "open_session.h"
#include "pipe_flight.h"
#include "pipe_formats.h"
#include "pipe_render.h"
#include "render_settings.h"
#include "runtime/core/read_limits.h"
#include "runtime/core/render_bands.h"
#include "runtime/core/world.h"
#include "runtime/session/session.h"

namespace tintora::cli {

namespace {

struct PipeOptions {
  std::string size;
  std::string pixelFormat;
  std::vector<std::string> sets;
  std::string colorize;
  // Optional, so that an option left out can be told from one given with any value.
  std::optional<std::string> mix;
  // 0 stands for the frames' own depth, which RunPipe works out from the sample type.
  int32_t depth = 0;
  bool clamp = false;
  int32_t startFrame = 0;
  int threads = 0;
  host::SessionRequest session;
};

constexpr const char* CommandName = "pipe";

std::string Megabytes(int64_t bytes) {
  // Rounds up to whole units of 1048576 bytes, so 1 byte gives 1 MB and 1048577 bytes give 2 MB.
  return std::to_string((bytes + (int64_t{1} << 20) - 1) >> 20) + " MB";
}

// Frames that a world cannot hold, or whose frames in flight would not fit the
// memory, are refused before anything is read.
std::string CheckFrames(const PipeFormat& format, FrameSize size, int32_t depth,
                        const std::string& sizeText) {
  // Taken at the render depth, not the pipe's: 8-bit frames rendered at 32 bits need float rows. A
  // negative result means the row is too wide to hold.
  const int64_t rowBytes = host::AlignedRowBytes(size.width, host::PixelFormatForBits(depth));
  if (rowBytes < 0) {
    return "--size " + sizeText + ": rows of " + std::to_string(size.width) +
           " pixels are wider than a world holds";
  }
  const int64_t budget = host::DefaultMemoryBudget();
  // Room for two worlds, each one band of rows high, is set aside first; the raw frames in flight
  // have to fit in what is left.
  const int64_t worlds = 2 * rowBytes * host::BandRows(size.width, size.height);
  const int64_t pixels = int64_t{size.width} * size.height;
  // Dividing the budget avoids an overflow: pixels can come near 2^62, and multiplying that by
  // three frames of up to 16 bytes a pixel would not fit 64 bits. The first test keeps the
  // difference positive for the division. At 1920x1080 in rgba64le, 2073600 pixels at 3 * 8 bytes
  // need 49766400 bytes for the raw frames.
  if (worlds >= budget ||
      pixels > (budget - worlds) / (PipeFramesInFlight * PixelBytesOf(format))) {
    return "--size " + sizeText + ": " + std::to_string(PipeFramesInFlight) + " frames of " +
           format.name + " in flight would take more than the memory budget of " +
           Megabytes(budget) + " (half the physical memory)";
  }
  return "";
}

CommandResult RunPipe(const PipeOptions& options) {
  // Raw frame bytes would only garble a terminal, so this is refused before any other work.
  if (isatty(STDOUT_FILENO)) {
    return Failed("standard output is a terminal; send the frames into a program or a file",
                  StatusBadCommandLine);
  }
  const PipeFormat* format = FindPipeFormat(options.pixelFormat);
  if (format == nullptr) {
    return Failed("--pix-fmt " + options.pixelFormat + ": expected one of " + PipeFormatNames(),
                  StatusBadCommandLine);
  }
  FrameSize size;
  if (std::string error = ParseFrameSize(options.size, &size); !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }
  // Settled before CheckFrames, whose row size depends on it.
  const int32_t depth = options.depth != 0 ? options.depth : DepthOf(format->samples);
  if (std::string error = CheckFrames(*format, size, depth, options.size); !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }

  CommandResult failure;
  std::unique_ptr<host::Session> session = OpenSession(options.session, CommandName, &failure);
  if (session == nullptr) return failure;
  PrintDetail(CommandName, "plug-in " + session->Plugin().Path());
  session->GetHost().SetThreadCount(options.threads);
  // Settings can be applied only once the instance exists, yet a bad one is still a command line
  // error and gets that status instead of the general failure.
  if (std::string error =
          ApplySettingOptions(session->GetInstance(), options.colorize, options.sets);
      !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }
  if (std::string error = ApplyMixOption(options.mix, session->GetInstance()); !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }
  // Works on the session's instance; being declared after the session, it is destroyed before it.
  PipeFrameRenderer renderer(session->GetInstance(), depth, options.clamp);
  PipeStream stream;
  stream.format = format;
  stream.size = size;
  // Matters for four-channel formats only; the row conversions ignore it when a frame has no
  // alpha.
  stream.premultiplied = ChooseAlpha("", *session).mode == host::AlphaMode::Premultiplied;
  stream.startFrame = options.startFrame;
  return PipeFrames(renderer, stream);
}

}  // namespace

void AddPipeCommand(CLI::App& app, CommandResult& result) {
  // Owned by the callback as well, so the variables the options write into are still there when
  // parsing fills them and RunPipe reads them.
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
  AddMixOption(*pipe, options->mix);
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
