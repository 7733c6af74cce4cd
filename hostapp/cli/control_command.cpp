#include <cstdio>
#include <string>

#include "commands.h"
#include "panel_session.h"
#include "runtime/panel_steps.h"

namespace tintora::cli {

namespace {

struct ControlOptions {
  std::string pluginPath;
  std::string output;
  std::string preset;
  std::string select;
  int scale = 1;
};

int RunControl(const ControlOptions& options) {
  std::string error;
  std::unique_ptr<PanelSession> session =
      OpenPanelSession(options.pluginPath, options.preset, &error);
  if (session == nullptr) {
    std::fprintf(stderr, "tintora control: %s\n", error.c_str());
    return 1;
  }
  if (!options.select.empty()) {
    std::string problem = host::ApplyEditStep(session->GetInstance(), *session->panel,
                                              *session->control, {"select", options.select});
    if (!problem.empty()) {
      std::fprintf(stderr, "tintora control: %s\n", problem.c_str());
      return 1;
    }
  }
  host::UiOutcome drawn = session->control->Draw();
  if (drawn.outcome.error != 0) {
    std::fprintf(stderr, "tintora control: drawing failed with error %d%s%s\n", drawn.outcome.error,
                 drawn.outcome.ShowsMessage() ? ": " : "",
                 drawn.outcome.ShowsMessage() ? drawn.outcome.message.c_str() : "");
    return 1;
  }
  if (const std::string error = session->control->Surface().SavePng(options.output, options.scale);
      !error.empty()) {
    std::fprintf(stderr, "tintora control: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

void AddControlCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<ControlOptions>();
  options->pluginPath = DefaultPluginPath();
  CLI::App* command = app.add_subcommand(
      "control", "Draws the Channel Range control through the plug-in into a PNG picture.");
  command->add_option("OUT", options->output, "the picture to write")->required();
  command->add_option("--preset", options->preset, "a preset or saved settings to open");
  command->add_option("--select", options->select, "pick a channel first: master, reds ...");
  command->add_option("--scale", options->scale, "enlarge every pixel N times")
      ->check(CLI::Range(1, 64));
  command->add_option("--plugin", options->pluginPath, "the plug-in to load");
  command->callback([options, &exitCode] { exitCode = RunControl(*options); });
}

}  // namespace tintora::cli
