#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "render_files.h"
#include "render_interrupt.h"
#include "render_progress.h"
#include "render_session.h"
#include "render_settings.h"
#include "runtime/frame_pattern.h"
#include "runtime/settings_io.h"

namespace tintora::cli {

namespace {

struct RenderOptions {
  std::string input;
  std::string output;
  std::string preset;
  std::vector<std::string> sets;
  std::string colorize;
  int32_t depth = 0;
  int32_t outDepth = 0;
  std::string frames;
  int threads = 0;
  int64_t maxPixels = host::DefaultMaxImagePixels;
  bool classic = false;
  bool force = false;
  std::string pluginPath;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "tintora render: %s\n", message.c_str());
  return 1;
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

std::string ApplySettings(host::Instance& instance, const RenderOptions& options) {
  if (!options.preset.empty()) {
    if (std::string error = host::LoadSettingsOrPreset(instance, options.preset); !error.empty()) {
      return error;
    }
  }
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

int RunRender(const RenderOptions& options) {
  FramePlan plan;
  if (std::string error = PlanFrames(options, &plan); !error.empty()) return Fail(error);

  std::string error;
  std::unique_ptr<Session> session = OpenRenderSession(options.pluginPath, &error);
  if (session == nullptr) return Fail(error);
  session->GetHost().SetThreadCount(options.threads);
  if (error = ApplySettings(session->GetInstance(), options); !error.empty()) return Fail(error);

  FileRenderOptions fileOptions;
  fileOptions.depth = options.depth;
  fileOptions.outDepth = options.outDepth;
  fileOptions.path = options.classic ? host::RenderPath::Classic : host::RenderPath::Smart;
  fileOptions.force = options.force;
  fileOptions.maxPixels = options.maxPixels;

  const int32_t first = plan.sequence ? plan.range.first : 0;
  const int32_t last = plan.sequence ? plan.range.last : 0;
  RenderProgress progress(session->GetHost(), last - first + 1);
  InterruptWatch interrupt;
  for (int32_t frame = first; frame <= last; ++frame) {
    if (interrupt.Requested()) {
      progress.Clear();
      Fail("interrupted before " + host::ExpandFramePattern(plan.input, frame) +
           "; the frames before it are written");
      return InterruptedExitCode;
    }
    const std::string input = host::ExpandFramePattern(plan.input, frame);
    const std::string output = host::ExpandFramePattern(plan.output, frame);
    progress.StartFrame(frame - first, input);
    fileOptions.time = frame;
    error = RenderImageFile(session->GetInstance(), input, output, fileOptions);
    if (!error.empty()) {
      progress.Clear();
      return Fail(error);
    }
  }
  return 0;
}

}  // namespace

void AddRenderCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<RenderOptions>();
  options->pluginPath = DefaultPluginPath();
  CLI::App* render = app.add_subcommand("render",
                                        "Renders an image file, or a numbered sequence of them, "
                                        "through the effect");
  render->add_option("IN", options->input, "The input image, or a pattern such as shot.%04d.exr")
      ->required();
  render
      ->add_option("OUT", options->output,
                   "The output image (its format follows the extension), or a pattern")
      ->required();
  render->add_option("--preset", options->preset, "A readable preset or saved settings file");
  render->add_option("--set", options->sets,
                     "FIELD=VALUE, repeatable, applied after --preset and --colorize: "
                     "master.hue=30, reds.saturation=-40, greens.rangeStart=100, "
                     "colorize.enabled=1, channel=reds ...");
  render->add_option("--colorize", options->colorize,
                     "HUE,SAT,LIGHT: colourise with this hue (degrees), saturation (0..100) "
                     "and lightness (-100..100)");
  render
      ->add_option("--depth", options->depth,
                   "Bits per channel to process at; by default 8 for 8-bit files, 16 for "
                   "16-bit files, 32 for half and float files")
      ->check(CLI::IsMember({8, 16, 32}));
  render
      ->add_option("--out-depth", options->outDepth,
                   "Bits per channel to write (32 = float); by default as the input file")
      ->check(CLI::IsMember({8, 16, 32}));
  render->add_option("--frames", options->frames,
                     "Frames A-B (or one frame A) of a sequence, each rendered at time = frame");
  render->add_option("--threads", options->threads, "Threads to render with; 0 uses every core")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  render
      ->add_option("--max-pixels", options->maxPixels,
                   "Refuse input images of more pixels than this (width x height)")
      ->check(CLI::Range(int64_t{1}, std::numeric_limits<int64_t>::max()))
      ->capture_default_str();
  render->add_flag("--classic", options->classic,
                   "Render with the classic render command instead of the smart pair");
  render->add_flag("--force", options->force, "Allow the output to overwrite the input");
  render->add_option("--plugin", options->pluginPath, "The plug-in file")->capture_default_str();
  render->callback([options, &exitCode] { exitCode = RunRender(*options); });
}

}  // namespace tintora::cli
