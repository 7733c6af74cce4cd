/*
 * Opens a session, picks a channel if one is asked for, has the plug-in draw its control and saves
 * the drawn surface as a PNG. The steps run in that order and the first failure ends the run, so
 * no picture is saved after an earlier step has failed.
 */
#include <string>

#include "command_options.h"
#include "commands.h"
#include "open_session.h"
#include "runtime/drawing/panel_steps.h"
#include "runtime/session/session.h"

namespace tintora::cli {

namespace {

struct ControlOptions {
  host::SessionRequest session;
  std::string output;
  std::string select;
  int scale = 1;
};

CommandResult RunControl(const ControlOptions& options) {
  std::string error;
  CommandResult failure;
  std::unique_ptr<host::Session> session = OpenSession(options.session, "control", &failure);
  // OpenSession has filled in the failure, so it goes back as it is.
  if (session == nullptr) return failure;
  if (!options.select.empty()) {
    const host::EditStep select{"select", options.select};
    // Checking before applying separates the exit statuses: a selection refused here is a bad
    // command line (2), while one that fails when applied is a failed run (1).
    error = host::CheckEditStep(session->GetInstance(), select);
    if (!error.empty()) return Failed(error, StatusBadCommandLine);
    error =
        host::ApplyEditStep(session->GetInstance(), session->Panel(), session->Control(), select);
    if (!error.empty()) return Failed(error);
  }
  // Drawn after the selection, so that the picture can show the chosen channel.
  const host::Outcome drawn = session->Control().Draw().outcome;
  if (drawn.error != 0) {
    return Failed("drawing failed with error " + std::to_string(drawn.error) +
                  (drawn.ShowsMessage() ? ": " + drawn.message : ""));
  }
  return ResultOf(session->Control().Surface().SavePng(options.output, options.scale));
}

}  // namespace

void AddControlCommand(CLI::App& app, CommandResult& result) {
  // The callback runs at parse time, after this function has returned. Its copy of the shared
  // pointer keeps the options alive, while result is held by reference and must outlive the app.
  auto options = std::make_shared<ControlOptions>();
  options->session.controls = true;
  CLI::App* command = app.add_subcommand(
      "control", "Draws the Channel Range control through the plug-in into a PNG picture.");
  command->add_option("OUT,-o,--output", options->output, "the picture to write")->required();
  AddPresetOption(*command, options->session);
  command->add_option("--select", options->select, "pick a channel first: master, reds ...");
  command->add_option("--scale", options->scale, "enlarge every pixel N times")
      ->check(CLI::Range(1, 64));
  AddPluginOption(*command, options->session.pluginPath);
  command->callback([options, &result] { result = RunControl(*options); });
}

}  // namespace tintora::cli
