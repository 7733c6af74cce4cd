#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "commands.h"
#include "runtime/control_host.h"
#include "runtime/instance_setup.h"
#include "session.h"
#include "studio/output_folder.h"
#include "studio/stop_signals.h"
#include "studio/studio_server.h"
#include "studio/studio_session.h"

namespace tintora::cli {
namespace {

struct StudioCommandOptions {
  std::string image;
  std::string preset;
  std::string outputFolder = ".";
  int port = 8400;
  std::string address = "127.0.0.1";
  int previewSide = 512;
  std::string pluginPath;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "tintora studio: %s\n", message.c_str());
  return 1;
}

std::string UrlOf(const std::string& address, int port) {
  const bool bracketed = address.find(':') != std::string::npos;
  return "http://" + (bracketed ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

int RunStudio(const StudioCommandOptions& options) {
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
  std::unique_ptr<Session> session = Session::Open(options.pluginPath, &error);
  if (session == nullptr) return Fail(error);
  host::RegisterControlSuites(session->GetHost().Suites());
  host::Instance& instance = session->GetInstance();
  const host::Outcome setUp = host::SetUpInstance(instance);
  if (setUp.error != 0) {
    return Fail("setting up the effect failed with error " + std::to_string(setUp.error));
  }
  studio::StudioOptions studioOptions;
  studioOptions.previewSide = options.previewSide;
  studioOptions.preset = options.preset;
  error = studio::PrepareOutputFolder(options.outputFolder, &studioOptions.outputFolder);
  if (!error.empty()) return Fail(error);
  std::unique_ptr<studio::StudioSession> studio =
      studio::StudioSession::Open(instance, options.image, studioOptions, &error);
  if (studio == nullptr) return Fail(error);

  studio::StudioServer server(*studio);
  error = server.Bind(options.address, options.port);
  if (!error.empty()) return Fail(error);
  {
    std::lock_guard<std::mutex> lock(serverMutex);
    running = &server;
  }
  if (stopper.Received() != 0) return 0;
  std::printf("Tintora studio: %s\n", UrlOf(options.address, server.Port()).c_str());
  std::printf("Saving into %s. Ctrl-C stops the studio.\n",
              studioOptions.outputFolder.string().c_str());
  std::fflush(stdout);
  const bool served = server.Serve();
  {
    std::lock_guard<std::mutex> lock(serverMutex);
    running = nullptr;
  }
  if (!served) return Fail("the server stopped unexpectedly");
  std::printf("Studio stopped.\n");
  return 0;
}

}  // namespace

void AddStudioCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<StudioCommandOptions>();
  options->pluginPath = DefaultPluginPath();
  CLI::App* studio = app.add_subcommand(
      "studio", "Opens an image in an interactive preview in the web browser, driving the effect");
  studio->add_option("IMAGE", options->image, "The image to work on")->required();
  studio->add_option("--preset", options->preset,
                     "A readable preset or saved settings file to start from");
  studio
      ->add_option("--out", options->outputFolder,
                   "The folder the page saves settings, presets and renders into")
      ->capture_default_str();
  studio->add_option("--port", options->port, "The port to listen on; 0 picks a free one")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  studio
      ->add_option("--listen", options->address,
                   "The address to listen on; other machines reach the studio only when this "
                   "is not a loopback address")
      ->capture_default_str();
  studio->add_option("--preview-size", options->previewSide, "Longest side of the preview")
      ->check(CLI::Range(16, 8192))
      ->capture_default_str();
  studio->add_option("--plugin", options->pluginPath, "The plug-in file")->capture_default_str();
  studio->callback([options, &exitCode] { exitCode = RunStudio(*options); });
}

}  // namespace tintora::cli
