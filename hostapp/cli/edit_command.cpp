/*
 * Gathers edits into one ordered list while the command line is parsed, then replays them on an
 * opened session and saves the outcome as a preset. AddEditCommand defines the options, whose
 * callbacks append to one shared EditOptions. After the parse the command's own callback hands
 * that to RunEdit, which checks the whole list before it applies the first step.
 */
#include <string>
#include <vector>

#include "command_options.h"
#include "commands.h"
#include "open_session.h"
#include "runtime/drawing/panel_steps.h"
#include "runtime/session/session.h"
#include "runtime/settings/settings_io.h"

namespace tintora::cli {

namespace {

struct EditOptions {
  host::SessionRequest session;
  std::string save;
  // Steps keep their command-line order; a --steps file stands for its steps.
  std::vector<host::EditStep> steps;
  // The first problem met with a --steps file. The option callbacks only collect, so it waits here
  // until RunEdit reports it, before a session is opened.
  std::string stepsError;
};

CommandResult RunEdit(const EditOptions& options) {
  if (!options.stepsError.empty()) return Failed(options.stepsError);
  std::string error;
  CommandResult failure;
  std::unique_ptr<host::Session> session = OpenSession(options.session, "edit", &failure);
  if (session == nullptr) return failure;
  // A step the host cannot take is a fault of the command line, found
  // before the first edit is made.
  for (const host::EditStep& step : options.steps) {
    error = host::CheckEditStep(session->GetInstance(), step);
    if (!error.empty()) return Failed(error, StatusBadCommandLine);
  }
  for (const host::EditStep& step : options.steps) {
    error = host::ApplyEditStep(session->GetInstance(), session->Panel(), session->Control(), step);
    // Returns before SavePreset, so a run that fails halfway writes no preset.
    if (!error.empty()) return Failed(error);
  }
  return ResultOf(host::SavePreset(session->GetInstance(), options.save));
}

}  // namespace

void AddEditCommand(CLI::App& app, CommandResult& result) {
  // Shared with the callbacks below, which run during the parse, after this function has returned.
  auto options = std::make_shared<EditOptions>();
  options->session.controls = true;
  CLI::App* command = app.add_subcommand(
      "edit", "Applies edits as a user makes them on the controls, in order, and saves a preset.");
  AddPresetOption(*command, options->session);
  command->add_option("-o,--output,--save", options->save, "where to write the edited preset")
      ->required();
  AddPluginOption(*command, options->session.pluginPath);
  AddTimeOption(*command, options->session.time);
  for (const std::string& name : host::EditStepOptions()) {
    // Triggering on parse runs the callback as each option is met, not grouped by option at the
    // end: X 1, Y 2, X 3 become three steps in that order.
    command
        ->add_option_function<std::string>(
            "--" + name,
            [options, name = name](const std::string& value) {
              options->steps.push_back({name, value});
            },
            host::EditStepHelp(name))
        ->trigger_on_parse()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
  command
      ->add_option_function<std::string>(
          "--steps",
          [options](const std::string& path) {
            std::string text;
            std::string problem = host::ReadTextFile(path, &text);
            if (problem.empty()) {
              auto parsed = host::ParseEditSteps(text, path);
              if (parsed.ok()) {
                // The file's steps go in where --steps stands among the other options; a file that
                // does not parse adds none.
                options->steps.insert(options->steps.end(), parsed.value->begin(),
                                      parsed.value->end());
              } else {
                problem = parsed.error;
              }
            }
            // A later file's problem does not replace the first one.
            if (options->stepsError.empty()) options->stepsError = problem;
          },
          "a file of steps, one per line (\"select reds\", \"hue 30\" ...)")
      ->trigger_on_parse()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  command->callback([options, &result] { result = RunEdit(*options); });
}

}  // namespace tintora::cli
