#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "command_options.h"
#include "file_commands.h"
#include "open_session.h"
#include "render_plan.h"
#include "runtime/session/program_folder.h"
#include "runtime/session/session.h"
#include "studio/output_folder.h"
#include "studio/stop_signals.h"
#include "studio/studio_server.h"
#include "studio/studio_session.h"

namespace tintora::cli {
namespace {

// The config is always opened: the pictures are shown through its display
// and view. It grades in the working space only when colour management is
// on, by the rule every command follows.
std::string PlanColour(const StudioCommandOptions& options, studio::StudioOptions* out) {
  std::string error = CheckColourOptions(options.colour, &out->colourConfig);
  if (!error.empty()) return error;
  out->colourManaged = ColourManaged(options.colour);
  if (out->colourConfig == nullptr) out->colourConfig = OpenColourConfig(options.colour, &error);
  if (out->colourConfig == nullptr) return error;
  out->colour = options.colour;
  out->display = options.display.empty() ? out->colourConfig->DefaultDisplay() : options.display;
  out->view = options.view.empty() ? out->colourConfig->DefaultView(out->display) : options.view;
  return out->colourConfig->CheckDisplayView(out->display, out->view);
}

// A pattern's frames, each with its file and moment, as `render` would take
// them; none for a plain image.
std::string PlanFrames(const StudioCommandOptions& options, studio::StudioOptions* out) {
  RenderPlanRequest request;
  request.inputs = {options.image};
  request.frames = options.frames;
  // Never written: it only lets the plan hold several frames.
  request.output = "unwritten.%d";
  RenderPlan plan = PlanRender(request);
  if (!plan.error.empty()) return plan.error;
  for (const std::string& note : plan.notes)
    std::fprintf(stderr, "tintora studio: note: %s\n", note.c_str());
  if (!plan.sequence) return "";
  out->sequence = options.image;
  for (const FrameJob& job : plan.jobs) out->frames.push_back({job.time, job.input});
  return "";
}

}  // namespace

CommandResult RunStudio(const StudioCommandOptions& options) {
  // Before any thread starts (image reading and rendering start pools), so
  // that all of them leave the stop signals to the watcher.
  std::mutex serverMutex;
  studio::StudioServer* running = nullptr;
  studio::StopOnSignals stopper([&] {
    std::lock_guard<std::mutex> lock(serverMutex);
    if (running != nullptr) running->Stop();
  });
  // A browser that goes away mid-answer must not end the program.
  std::signal(SIGPIPE, SIG_IGN);

  std::string error;
  CommandResult failure;
  studio::StudioOptions studioOptions;
  // Before the plug-in is loaded: a space the config lacks is a bad
  // command line.
  error = PlanColour(options, &studioOptions);
  if (!error.empty()) return Failed(error, StatusBadCommandLine);
  std::unique_ptr<host::Session> session =
      OpenSession(options.session, "studio", &failure, &studioOptions.lookNotes);
  if (session == nullptr) return failure;
  studioOptions.previewSide = options.previewSide;
  studioOptions.looks = host::PresetLibraryFolder();
  studioOptions.alpha = ChooseAlpha(options.alpha, *session).mode;
  studioOptions.layer = options.layer;
  error = PlanFrames(options, &studioOptions);
  if (!error.empty()) return Failed(error);
  error = studio::PrepareOutputFolder(options.outputFolder, &studioOptions.outputFolder);
  if (!error.empty()) return Failed(error);
  std::unique_ptr<studio::StudioSession> studio =
      studio::StudioSession::Open(session->GetInstance(), session->Panel(), session->Control(),
                                  options.image, studioOptions, &error);
  if (studio == nullptr) return Failed(error);

  studio::StudioServer server(*studio);
  error = server.Bind(options.address, options.port);
  if (!error.empty()) return Failed(error);
  {
    std::lock_guard<std::mutex> lock(serverMutex);
    running = &server;
  }
  if (stopper.Received() != 0) return {};
  std::printf("Tintora studio: %s\n", server.Url().c_str());
  if (!studio::IsLoopbackAddress(options.address)) {
    std::printf("Warning: anyone who can reach %s and has the token can drive the studio.\n",
                options.address.c_str());
  }
  std::printf("Saving into %s. Ctrl-C stops the studio.\n",
              studioOptions.outputFolder.string().c_str());
  std::fflush(stdout);
  const bool served = server.Serve();
  {
    std::lock_guard<std::mutex> lock(serverMutex);
    running = nullptr;
  }
  if (!served) return Failed("the server stopped unexpectedly");
  std::printf("Studio stopped.\n");
  return {};
}

}  // namespace tintora::cli
