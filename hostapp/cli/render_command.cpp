#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "command_options.h"
#include "commands.h"
#include "open_session.h"
#include "render_files.h"
#include "render_interrupt.h"
#include "render_pipeline.h"
#include "render_plan.h"
#include "render_report.h"
#include "render_settings.h"
#include "runtime/images/frame_list.h"
#include "runtime/session/session.h"
#include "runtime/settings/settings_io.h"

namespace tintora::cli {

namespace {

struct RenderOptions {
  std::vector<std::string> files;
  std::string output;
  std::vector<std::string> sets;
  std::string colorize;
  std::optional<std::string> mix;
  int32_t depth = 0;
  int32_t outDepth = 0;
  bool clamp = false;
  std::string frames;
  int32_t time = 0;
  std::string chunk;
  bool skipExisting = false;
  bool update = false;
  std::string log = "auto";
  int framesInFlight = 0;
  int threads = 0;
  int64_t maxPixels = host::DefaultMaxImagePixels;
  int64_t maxSubimages = host::DefaultMaxSubimages;
  int64_t maxAttributes = host::DefaultMaxAttributes;
  int64_t maxMemory = host::DefaultMemoryBudget();
  bool anyFormat = false;
  std::vector<std::string> layers;
  std::string alpha;
  std::string subimage = "all";
  std::string compression;
  int32_t quality = 0;
  bool classic = false;
  bool force = false;
  host::ColourRequest colour;
  host::SessionRequest session;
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

// The layers of --layer, each once, in the order first given.
std::string CheckLayers(const std::vector<std::string>& given, std::vector<std::string>* layers) {
  for (const std::string& layer : given) {
    if (layer.empty()) return "--layer: a layer's name is empty";
    if (std::find(layers->begin(), layers->end(), layer) == layers->end()) layers->push_back(layer);
  }
  return "";
}

// The command line's files: with -o every file is an input, else the last
// one is the output.
std::string PlanFiles(const RenderOptions& options, RenderPlan* plan) {
  RenderPlanRequest request;
  request.inputs = options.files;
  request.output = options.output;
  if (request.output.empty()) {
    if (request.inputs.size() < 2)
      return "no OUT: give the output after the input (IN OUT), or with -o";
    request.output = request.inputs.back();
    request.inputs.pop_back();
  }
  request.frames = options.frames;
  request.chunk = options.chunk;
  *plan = PlanRender(request);
  if (plan->error.empty() && options.time != 0) {
    for (FrameJob& job : plan->jobs) {
      if (job.numbered) return "--time: a numbered frame renders at its own number";
      job.time = options.time;
    }
  }
  return plan->error;
}

// Said once before anything is read: a folder that is not there would fail
// every frame of a sequence alike, and a single file only after its render.
std::string MissingOutputFolder(const RenderPlan& plan) {
  std::filesystem::path checked;
  for (const FrameJob& job : plan.jobs) {
    const std::filesystem::path folder = std::filesystem::path(job.output).parent_path();
    if (folder.empty() || folder == checked) continue;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
      return "no folder " + folder.string() + " to write " + job.output + " into";
    }
    checked = folder;
  }
  return "";
}

// The options that choose the settings and how they are rendered, as given,
// for the output's history.
std::vector<std::string> SettingOptions(const RenderOptions& options) {
  std::vector<std::string> given;
  if (!options.colorize.empty()) given.insert(given.end(), {"--colorize", options.colorize});
  for (const std::string& set : options.sets) given.insert(given.end(), {"--set", set});
  if (options.mix) given.insert(given.end(), {"--mix", *options.mix});
  if (options.time != 0) given.insert(given.end(), {"--time", std::to_string(options.time)});
  if (options.depth != 0) given.insert(given.end(), {"--depth", std::to_string(options.depth)});
  if (options.clamp) given.push_back("--clamp");
  for (const std::string& layer : options.layers) given.insert(given.end(), {"--layer", layer});
  if (!options.alpha.empty()) given.insert(given.end(), {"--alpha", options.alpha});
  if (options.subimage != "all") given.insert(given.end(), {"--subimage", options.subimage});
  const std::pair<const char*, const std::string*> colour[] = {
      {"--ocio", &options.colour.config},
      {"--colorspace", &options.colour.input},
      {"--working", &options.colour.working},
      {"--out-colorspace", &options.colour.output}};
  for (const auto& [name, value] : colour) {
    if (!value->empty()) given.insert(given.end(), {name, *value});
  }
  return given;
}

// `reported` is set once the run's report has begun, which ends with a
// summary of its own.
CommandResult RunRender(const RenderOptions& options, bool* reported) {
  RenderPlan plan;
  if (std::string error = PlanFiles(options, &plan); !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }
  LogStyle style = LogStyle::Auto;
  if (!ParseLogStyle(options.log, &style)) {
    return Failed("--log " + options.log + ": expected auto, lines or json", StatusBadCommandLine);
  }
  FileRenderOptions fileOptions;
  if (std::string error = ParseSubimage(options.subimage, &fileOptions.subimage); !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }
  fileOptions.colour = options.colour;
  if (std::string error = CheckColourOptions(options.colour, &fileOptions.colourConfig);
      !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }
  if (!plan.outputFolder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(plan.outputFolder, error);
    if (error)
      return Failed("cannot make the folder " + plan.outputFolder + ": " + error.message());
  }

  if (std::string missing = MissingOutputFolder(plan); !missing.empty()) return Failed(missing);
  if (std::string clash = CheckPlanOutputs(plan.jobs, options.force); !clash.empty()) {
    return Failed(clash);
  }
  for (const std::string& note : plan.notes) PrintNote(CommandName, note);

  std::string error;
  CommandResult failure;
  std::unique_ptr<host::Session> session = OpenSession(options.session, CommandName, &failure);
  if (session == nullptr) return failure;
  PrintDetail(CommandName, "plug-in " + session->Plugin().Path());
  session->GetHost().SetThreadCount(options.threads);
  if (error = ApplySettingOptions(session->GetInstance(), options.colorize, options.sets);
      !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }
  if (error = ApplyMixOption(options.mix, session->GetInstance()); !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }

  if (std::string problem = CheckLayers(options.layers, &fileOptions.layers); !problem.empty()) {
    return Failed(problem, StatusBadCommandLine);
  }
  fileOptions.encoding.layers = fileOptions.layers;
  const AlphaChoice alpha = ChooseAlpha(options.alpha, *session);
  fileOptions.alpha = alpha.mode;
  fileOptions.alphaGivenBy = alpha.givenBy;
  fileOptions.limits.maxPixels = options.maxPixels;
  fileOptions.limits.maxSubimages = options.maxSubimages;
  fileOptions.limits.maxAttributes = options.maxAttributes;
  fileOptions.limits.maxMemoryBytes = options.maxMemory;
  fileOptions.limits.anyFormat = options.anyFormat;
  fileOptions.encoding.compression = options.compression;
  fileOptions.encoding.quality = options.quality;
  fileOptions.depth = options.depth;
  fileOptions.outDepth = options.outDepth;
  fileOptions.clamp = options.clamp;
  fileOptions.path = options.classic ? host::RenderPath::Classic : host::RenderPath::Smart;
  fileOptions.force = options.force;

  PipelineOptions pipeline;
  pipeline.skipExisting = options.skipExisting;
  pipeline.update = options.update;
  pipeline.stamp = MakeRenderStamp(session->GetInstance(), options.session.settingsPath,
                                   options.time, SettingOptions(options));
  pipeline.framesInFlight = options.framesInFlight;
  InterruptWatch interrupt;
  int64_t failed = 0;
  PipelineEnd end;
  {
    RunReport report(session->GetHost(), plan, style);
    *reported = true;
    end = RenderFrames(
        session->GetInstance(), plan.jobs, fileOptions, pipeline, interrupt,
        [&report](size_t index) { report.Started(index); },
        [&report](const FrameOutcome& outcome) { report.Finished(outcome); });
    failed = report.Close();
    if (!plan.sequence && failed > 0) return Failed(report.FirstError());
  }
  // Failed frames were named above; the last line says where the run ended.
  const std::string done = failed > 0 ? "done" : "written";
  if (end.firstNotRendered < plan.jobs.size()) {
    return Failed(std::string(interrupt.Reason()) + " before " +
                      plan.jobs[end.firstNotRendered].input + "; the frames before it are " + done,
                  interrupt.ExitCode());
  }
  // A signal after the last frame stopped nothing: a farm need not run
  // this again.
  return {failed > 0 ? StatusFailed : 0, ""};
}

}  // namespace

void AddRenderCommand(CLI::App& app, CommandResult& result) {
  auto options = std::make_shared<RenderOptions>();
  CLI::App* render = app.add_subcommand(CommandName,
                                        "Renders an image file, or a numbered sequence of them, "
                                        "through the effect");
  render
      ->add_option(
          "FILES", options->files,
          "IN OUT: the input image or a pattern (shot.%04d.exr, shot.#.exr, shot.@@@.exr, or "
          "with its frames, shot.1001-1012#.exr), then the output image (its format follows "
          "the extension), pattern (shot.#.exr) or folder. With -o, every file is an input")
      ->required();
  render->add_option("-o,--output", options->output,
                     "The output image, pattern or folder (several inputs go into a folder, each "
                     "under its own name; a folder ending in / is made when missing)");
  AddPresetOption(*render, options->session);
  AddSetOption(*render, options->sets);
  AddColorizeOption(*render, options->colorize);
  AddMixOption(*render, options->mix);
  AddDepthOption(*render, options->depth,
                 "by default 8 for 8-bit files, 16 for 16-bit files, 32 for half and float files");
  render
      ->add_option("--out-depth", options->outDepth,
                   "Bits per colour channel to write (32 = float); by default as the input file")
      ->check(CLI::IsMember({8, 16, 32}));
  AddClampOption(*render, options->clamp);
  render->add_option("--frames", options->frames,
                     "The frames of a sequence, each rendered at time = frame: 7, 1-100, "
                     "1-100x5 (every fifth), or a list of those joined by commas. Without it, "
                     "the frames the input pattern names (shot.1-100#.exr) or else those on "
                     "disk, gaps named in a note");
  AddTimeOption(*render, options->time)->excludes("--frames");
  // Checked here as well as in the plan: an empty value would otherwise
  // read as no --chunk at all, and render every frame.
  render
      ->add_option("--chunk", options->chunk,
                   "I/N: only the I-th (from 1) of N even slices of the frame list, as a "
                   "farm job array's task I of N")
      ->check(
          CLI::Validator([](std::string& text) { return host::ParseFrameChunk(text).error; }, ""));
  render->add_flag("--skip-existing", options->skipExisting,
                   "Render only the frames whose output is not yet a regular file that holds "
                   "something (an empty file is rendered again), so that a stopped run goes on "
                   "where it stopped when run again");
  render
      ->add_flag("-u,--update", options->update,
                 "Render only the frames whose output is missing, older than its input, or "
                 "stamped with other settings (tintora:look); --skip-existing looks at "
                 "existence alone")
      ->excludes("--skip-existing");
  render
      ->add_option("--log", options->log,
                   "How the run reports each frame: auto (a progress bar on a terminal, else "
                   "lines), lines (frame, file, milliseconds, status; none with -q) or json (one "
                   "object per frame, then a summary object however the run ends)")
      ->capture_default_str();
  render
      ->add_option("--frames-in-flight", options->framesInFlight,
                   "At most this many frames read, rendered and written at once (0: by the "
                   "cores, at most 4, fewer (not under 2) where frames are so large that 4 "
                   "would hold more than 768 MiB, counting the copy of the image a DPX writer "
                   "keeps; always within "
                   "--max-memory)")
      ->check(CLI::Range(0, 64))
      ->capture_default_str();
  AddThreadsOption(*render, options->threads);
  render
      ->add_option("--max-pixels", options->maxPixels,
                   "Refuse input images of more pixels than this (width x height)")
      ->check(CLI::Range(int64_t{1}, std::numeric_limits<int64_t>::max()))
      ->capture_default_str();
  render
      ->add_option("--max-subimages", options->maxSubimages,
                   "Refuse input files of more subimages (pages, parts) than this, before "
                   "reading their pixels")
      ->check(CLI::Range(int64_t{1}, int64_t{std::numeric_limits<int>::max()}))
      ->capture_default_str();
  render
      ->add_option("--max-attributes", options->maxAttributes,
                   "Refuse input files whose header holds more metadata attributes than this "
                   "(in any one subimage), before reading their pixels")
      ->check(CLI::Range(int64_t{1}, std::numeric_limits<int64_t>::max()))
      ->capture_default_str();
  render
      ->add_option("--max-memory", options->maxMemory,
                   "Refuse input files that would need more memory than this to render "
                   "(bytes, or with KB, MB, GB); by default half the physical memory")
      ->transform(CLI::AsSizeValue(false))
      ->check(CLI::Range(int64_t{1}, std::numeric_limits<int64_t>::max()));
  render->add_flag("--any-format", options->anyFormat,
                   "Read files with any reader the image library has, found by content; by "
                   "default only OpenEXR, TIFF, PNG, JPEG, DPX, Cineon, Targa and HDR files "
                   "are read, each by the reader of its extension");
  render
      ->add_option("--layer", options->layers,
                   "Render the layer's channels LAYER.R, LAYER.G, LAYER.B (and LAYER.A) "
                   "instead of R, G, B; repeated or a comma list (diffuse,specular) grades each "
                   "layer with the same settings")
      ->delimiter(',');
  AddAlphaOption(*render, options->alpha);
  AddColourOptions(*render, options->colour);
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
  render->callback([options, &result] {
    bool reported = false;
    result = RunRender(*options, &reported);
    if (!reported && !result.error.empty() && options->log == "json") {
      PrintJsonSetupFailure(result.error);
    }
  });
}

}  // namespace tintora::cli
