#include <algorithm>
#include <charconv>
#include <climits>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "command_options.h"
#include "commands.h"
#include "render_files.h"
#include "render_interrupt.h"
#include "render_progress.h"
#include "render_settings.h"
#include "runtime/frame_pattern.h"
#include "runtime/settings_io.h"
#include "session.h"

namespace tintora::cli {

namespace {

struct RenderOptions {
  std::string input;
  std::string output;
  std::vector<std::string> sets;
  std::string colorize;
  int32_t depth = 0;
  int32_t outDepth = 0;
  std::string frames;
  int threads = 0;
  int64_t maxPixels = host::DefaultMaxImagePixels;
  int64_t maxMemory = host::DefaultMemoryBudget();
  bool anyFormat = false;
  std::string layer;
  std::string subimage = "all";
  std::string compression;
  int32_t quality = 0;
  bool classic = false;
  bool force = false;
  SessionRequest session;
};

constexpr const char* CommandName = "render";

// "all" or a subimage's number from 0.
std::string ParseSubimage(const std::string& text, int32_t* subimage) {
  if (text == "all") {
    *subimage = AllSubimages;
    return "";
  }
  int32_t value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) {
    return "--subimage " + text + ": expected all or a subimage number from 0";
  }
  *subimage = value;
  return "";
}

// The frames to render and the names of their files. A single image is
// rendered at time 0.
struct FramePlan {
  host::FramePattern input;
  host::FramePattern output;
  host::FrameRange range;
  bool sequence = false;
};

std::string PlanFrames(const RenderOptions& options, FramePlan* plan) {
  host::FramePatternResult input = host::ParseFramePattern(options.input);
  if (!input.error.empty()) return options.input + ": " + input.error;
  host::FramePatternResult output = host::ParseFramePattern(options.output);
  if (!output.error.empty()) return options.output + ": " + output.error;
  plan->input = input.pattern;
  plan->output = output.pattern;
  plan->sequence = input.pattern.hasFrame || !options.frames.empty();
  if (!plan->sequence) return "";
  if (options.frames.empty()) return options.input + " names a frame sequence: give --frames";
  host::FrameRangeResult range = host::ParseFrameRange(options.frames);
  if (!range.error.empty()) return "--frames " + options.frames + ": " + range.error;
  plan->range = range.range;
  if (!output.pattern.hasFrame && plan->range.last != plan->range.first) {
    return options.output + " needs a frame number (such as %04d) to hold several frames";
  }
  return "";
}

// --colorize, then every --set: after the preset, which the session opens.
std::string ApplySettings(host::Instance& instance, const RenderOptions& options) {
  if (!options.colorize.empty()) {
    if (std::string error = ApplyColorizeOption(instance, options.colorize); !error.empty()) {
      return error;
    }
  }
  for (const std::string& assignment : options.sets) {
    if (std::string error = ApplySetOption(instance, assignment); !error.empty()) return error;
  }
  return "";
}

CommandResult RunRender(const RenderOptions& options) {
  FramePlan plan;
  if (std::string error = PlanFrames(options, &plan); !error.empty()) return Failed(error);

  std::string error;
  std::unique_ptr<Session> session = Session::Open(options.session, &error);
  if (session == nullptr) return Failed(error);
  session->GetHost().SetThreadCount(options.threads);
  if (error = ApplySettings(session->GetInstance(), options); !error.empty()) return Failed(error);

  FileRenderOptions fileOptions;
  if (error = ParseSubimage(options.subimage, &fileOptions.subimage); !error.empty()) {
    return Failed(error);
  }
  fileOptions.layer = options.layer;
  fileOptions.limits.maxPixels = options.maxPixels;
  fileOptions.limits.maxMemoryBytes = options.maxMemory;
  fileOptions.limits.anyFormat = options.anyFormat;
  fileOptions.encoding.compression = options.compression;
  fileOptions.encoding.quality = options.quality;
  fileOptions.depth = options.depth;
  fileOptions.outDepth = options.outDepth;
  fileOptions.path = options.classic ? host::RenderPath::Classic : host::RenderPath::Smart;
  fileOptions.force = options.force;

  // 64 bits, so that a range ending at the largest frame number ends.
  const int64_t first = plan.sequence ? plan.range.first : 0;
  const int64_t last = plan.sequence ? plan.range.last : 0;
  RenderProgress progress(session->GetHost(),
                          int32_t(std::min<int64_t>(last - first + 1, INT32_MAX)));
  InterruptWatch interrupt;
  std::set<std::string> noted;
  for (int64_t frame = first; frame <= last; ++frame) {
    const int32_t number = int32_t(frame);
    if (interrupt.Requested()) {
      progress.Clear();
      return Failed(std::string(interrupt.Reason()) + " before " +
                        host::ExpandFramePattern(plan.input, number) +
                        "; the frames before it are written",
                    interrupt.ExitCode());
    }
    const std::string input = host::ExpandFramePattern(plan.input, number);
    const std::string output = host::ExpandFramePattern(plan.output, number);
    progress.StartFrame(int32_t(frame - first), input);
    fileOptions.time = number;
    FileRenderResult rendered = RenderImageFile(session->GetInstance(), input, output, fileOptions);
    for (const std::string& note : rendered.notes) {
      // A sequence says each once, not once a frame.
      const std::string key = plan.sequence ? note.substr(note.find(": ") + 2) : note;
      if (noted.insert(key).second) {
        progress.Clear();
        PrintNote(CommandName, note);
      }
    }
    if (!rendered.error.empty()) {
      progress.Clear();
      return Failed(rendered.error);
    }
  }
  if (interrupt.Requested()) {
    progress.Clear();
    return Failed(std::string(interrupt.Reason()) + " after the last frame; every frame is written",
                  interrupt.ExitCode());
  }
  return {};
}

}  // namespace

void AddRenderCommand(CLI::App& app, CommandResult& result) {
  auto options = std::make_shared<RenderOptions>();
  CLI::App* render = app.add_subcommand(CommandName,
                                        "Renders an image file, or a numbered sequence of them, "
                                        "through the effect");
  render->add_option("IN", options->input, "The input image, or a pattern such as shot.%04d.exr")
      ->required();
  render
      ->add_option("OUT", options->output,
                   "The output image (its format follows the extension), or a pattern")
      ->required();
  AddPresetOption(*render, options->session.settingsPath);
  render->add_option("--set", options->sets,
                     "FIELD=VALUE, repeatable, applied after --preset and --colorize: "
                     "master.hue=30, reds.saturation=-40, greens.rangeStart=100, "
                     "colorize.enabled=1, channel=reds ...");
  render->add_option("--colorize", options->colorize,
                     "HUE,SAT,LIGHT: colourise with this hue (degrees), saturation (0..100) "
                     "and lightness (-100..100)");
  AddDepthOption(*render, options->depth,
                 "by default 8 for 8-bit files, 16 for 16-bit files, 32 for half and float files");
  render
      ->add_option("--out-depth", options->outDepth,
                   "Bits per colour channel to write (32 = float); by default as the input file")
      ->check(CLI::IsMember({8, 16, 32}));
  render->add_option("--frames", options->frames,
                     "Frames A-B (or one frame A) of a sequence, each rendered at time = frame");
  AddThreadsOption(*render, options->threads);
  render
      ->add_option("--max-pixels", options->maxPixels,
                   "Refuse input images of more pixels than this (width x height)")
      ->check(CLI::Range(int64_t{1}, std::numeric_limits<int64_t>::max()))
      ->capture_default_str();
  render
      ->add_option("--max-memory", options->maxMemory,
                   "Refuse input files that would need more memory than this to render "
                   "(bytes, or with KB, MB, GB); by default half the physical memory")
      ->transform(CLI::AsSizeValue(false))
      ->check(CLI::Range(int64_t{1}, std::numeric_limits<int64_t>::max()))
      ->capture_default_str();
  render->add_flag("--any-format", options->anyFormat,
                   "Read files with any reader the image library has, found by content; by "
                   "default only OpenEXR, TIFF, PNG, JPEG, DPX, Cineon, Targa and HDR files "
                   "are read, each by the reader of its extension");
  render->add_option("--layer", options->layer,
                     "Render the layer's channels LAYER.R, LAYER.G, LAYER.B (and LAYER.A) "
                     "instead of R, G, B");
  render
      ->add_option("--subimage", options->subimage,
                   "Render only subimage (part, page) N, from 0; other subimages are copied "
                   "through. By default every subimage that has the colour channels")
      ->capture_default_str();
  render->add_option("--compression", options->compression,
                     "NAME[:LEVEL]: the output's compression (zip, piz, dwaa:45, lzw, ...); by "
                     "default the input's where the format is the same");
  render
      ->add_option("--quality", options->quality,
                   "JPEG or WebP quality 1-100; by default the input's where it is a JPEG file")
      ->check(CLI::Range(1, 100));
  render->add_flag("--classic", options->classic,
                   "Render with the classic render command instead of the smart pair");
  render->add_flag("--force", options->force, "Allow the output to overwrite the input");
  AddPluginOption(*render, options->session.pluginPath);
  render->callback([options, &result] { result = RunRender(*options); });
}

}  // namespace tintora::cli
