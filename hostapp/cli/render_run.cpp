/*
 * Carries out the render command, from parsed options to exit status. The options become a plan of
 * jobs, which is checked against the disk before the plug-in's session is opened. The settings are
 * then applied to the session's instance, the file options filled in, and the jobs handed to the
 * pipeline, whose callbacks feed a RunReport. The helpers return an empty string on success or the
 * message to fail with, and the first fault ends the command.
 */
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "command_options.h"
#include "file_commands.h"
#include "open_session.h"
#include "render_files.h"
#include "render_interrupt.h"
#include "render_pipeline.h"
#include "render_plan.h"
#include "render_report.h"
#include "render_settings.h"
#include "runtime/session/session.h"

namespace tintora::cli {

namespace {

constexpr const char* CommandName = "render";

// "all" or a subimage's number from 0.
std::string ParseSubimage(const std::string& text, int32_t* subimage) {
  // The result is written only on success, so a rejected text leaves the caller's value as it was.
  if (text == "all") {
    *subimage = AllSubimages;
    return "";
  }
  int32_t value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "3x" stops before the end, an empty text or one too large
  // for 32 bits sets the error, and "-1" parses but is refused as negative.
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
    // A repeated name is dropped rather than refused: a, b, a gives a, b. The search is linear,
    // which suits the few names a command line holds.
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
  // Without -o the last file is moved from the inputs to the output: "a.exr b.exr out/" leaves two
  // inputs and the output "out/". A single file is refused, as taking it for the output would
  // leave nothing to read.
  if (request.output.empty()) {
    if (request.inputs.size() < 2)
      return "no OUT: give the output after the input (IN OUT), or with -o";
    request.output = request.inputs.back();
    request.inputs.pop_back();
  }
  request.frames = options.frames;
  request.chunk = options.chunk;
  *plan = PlanRender(request);
  // A time of 0 counts as not given and leaves the planned times alone. Any other value goes to
  // every job, and the first numbered one refuses it. That message is returned without being
  // stored in plan->error, so the caller has to go by the return value.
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
  // Remembers the last folder found, so a sequence written into one folder costs a single look at
  // the disk.
  std::filesystem::path checked;
  for (const FrameJob& job : plan.jobs) {
    const std::filesystem::path folder = std::filesystem::path(job.output).parent_path();
    // A bare file name has no parent path and goes into the current directory, which needs no
    // check.
    if (folder.empty() || folder == checked) continue;
    std::error_code error;
    // With the error code form, a folder that cannot be examined counts as missing instead of
    // throwing.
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
  // Each option and its value are separate entries, and repeated options keep their order. Values
  // equal to the default are left out, so "--time 0" or "--subimage all" leaves no trace even when
  // typed.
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
  for (const auto& [name, value] : GivenColourOptions(options.colour)) {
    given.insert(given.end(), {name, value});
  }
  return given;
}

}  // namespace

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
  // Has to come before MissingOutputFolder, which would otherwise refuse the very folder the run
  // is meant to make. A folder already there is no error.
  if (!plan.outputFolder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(plan.outputFolder, error);
    if (error)
      return Failed("cannot make the folder " + plan.outputFolder + ": " + error.message());
  }

  if (std::string missing = MissingOutputFolder(plan); !missing.empty()) return Failed(missing);
  // Needs the folders settled but no session, so a clash is told before the plug-in is loaded.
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
  // The settings and the mix go into the instance before the stamp below is made from it and
  // before any frame renders.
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
  // Copied only now that CheckLayers has filled the list, so that reading and encoding work from
  // the same names.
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
  // Takes the instance as the options above have left it, together with those options as text.
  pipeline.stamp = MakeRenderStamp(session->GetInstance(), options.session.settingsPath,
                                   options.time, SettingOptions(options));
  pipeline.framesInFlight = options.framesInFlight;
  // Declared outside the block below because its reason and exit code are still needed after the
  // report is gone.
  InterruptWatch interrupt;
  int64_t failed = 0;
  PipelineEnd end;
  {
    // The block ends the report, and any bar with it, before the closing message is returned. The
    // callbacks hold the report by reference, so it has to outlive RenderFrames.
    RunReport report(session->GetHost(), plan, style);
    *reported = true;
    end = RenderFrames(
        session->GetInstance(), plan.jobs, fileOptions, pipeline, interrupt,
        [&report](size_t index) { report.Started(index); },
        [&report](const FrameOutcome& outcome) { report.Finished(outcome); });
    failed = report.Close();
    // Close leaves a lone job's failure unprinted, so it is returned here as the command's own
    // error.
    if (!plan.sequence && failed > 0) return Failed(report.FirstError());
  }
  // Failed frames were named above; the last line says where the run ended.
  const std::string done = failed > 0 ? "done" : "written";
  // An index below the job count means the run stopped early. With 10 jobs and an index of 4, the
  // message names the input of the fifth job, and the exit code is the interrupt's even if frames
  // failed.
  if (end.firstNotRendered < plan.jobs.size()) {
    return Failed(std::string(interrupt.Reason()) + " before " +
                      plan.jobs[end.firstNotRendered].input + "; the frames before it are " + done,
                  interrupt.ExitCode());
  }
  // A signal after the last frame stopped nothing: a farm need not run
  // this again.
  return {failed > 0 ? StatusFailed : 0, ""};
}

}  // namespace tintora::cli
