#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "panel_session.h"
#include "runtime/panel_steps.h"
#include "runtime/settings_io.h"

namespace tintora::cli {

namespace {

struct EditOptions {
  std::string pluginPath;
  std::string preset;
  std::string save;
  // Steps keep their command-line order; a --steps file stands for its steps.
  std::vector<host::EditStep> steps;
  std::string stepsError;
};

int RunEdit(const EditOptions& options) {
  if (!options.stepsError.empty()) {
    std::fprintf(stderr, "tintora edit: %s\n", options.stepsError.c_str());
    return 1;
  }
  std::string error;
  std::unique_ptr<PanelSession> session =
      OpenPanelSession(options.pluginPath, options.preset, &error);
  if (session == nullptr) {
    std::fprintf(stderr, "tintora edit: %s\n", error.c_str());
    return 1;
  }
  for (const host::EditStep& step : options.steps) {
    std::string problem =
        host::ApplyEditStep(session->GetInstance(), *session->panel, *session->control, step);
    if (!problem.empty()) {
      std::fprintf(stderr, "tintora edit: %s\n", problem.c_str());
      return 1;
    }
  }
  std::string problem = host::SavePreset(session->GetInstance(), options.save);
  if (!problem.empty()) {
    std::fprintf(stderr, "tintora edit: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

void AddEditCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<EditOptions>();
  options->pluginPath = DefaultPluginPath();
  CLI::App* command = app.add_subcommand(
      "edit", "Applies edits as a user makes them on the controls, in order, and saves a preset.");
  command->add_option("--preset", options->preset, "a preset or saved settings to start from");
  command->add_option("--save", options->save, "where to write the edited preset")->required();
  command->add_option("--plugin", options->pluginPath, "the plug-in to load");
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"select", "pick a channel: master, reds ... magentas"},
      {"hue", "the selected channel's hue, degrees"},
      {"saturation", "the selected channel's saturation"},
      {"lightness", "the selected channel's lightness"},
      {"colorize", "on or off"},
      {"colorize-hue", "colourise hue, degrees"},
      {"colorize-saturation", "colourise saturation"},
      {"colorize-lightness", "colourise lightness"},
      {"drag", "drag a handle: <range>.<endpoint>=+Npx, -Npx or @N (bar offset)"},
  };
  for (const auto& [name, help] : steps) {
    command
        ->add_option_function<std::string>(
            "--" + name,
            [options, name = name](const std::string& value) {
              options->steps.push_back({name, value});
            },
            help)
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
                options->steps.insert(options->steps.end(), parsed.value->begin(),
                                      parsed.value->end());
              } else {
                problem = parsed.error;
              }
            }
            if (options->stepsError.empty()) options->stepsError = problem;
          },
          "a file of steps, one per line (\"select reds\", \"hue 30\" ...)")
      ->trigger_on_parse()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  command->callback([options, &exitCode] { exitCode = RunEdit(*options); });
}

}  // namespace tintora::cli
