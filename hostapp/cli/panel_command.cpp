#include <cstdio>
#include <string>

#include "commands.h"
#include "panel_session.h"
#include "runtime/panel_format.h"

namespace tintora::cli {

namespace {

struct PanelOptions {
  std::string pluginPath;
  std::string preset;
};

int RunPanel(const PanelOptions& options) {
  std::string error;
  std::unique_ptr<PanelSession> session =
      OpenPanelSession(options.pluginPath, options.preset, &error);
  if (session == nullptr) {
    std::fprintf(stderr, "tintora panel: %s\n", error.c_str());
    return 1;
  }
  std::fputs(host::FormatPanel(*session->panel).c_str(), stdout);
  return 0;
}

}  // namespace

void AddPanelCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<PanelOptions>();
  options->pluginPath = DefaultPluginPath();
  CLI::App* command =
      app.add_subcommand("panel", "Prints the effect's controls as the user sees them.");
  command->add_option("--preset", options->preset, "a preset or saved settings to open");
  command->add_option("--plugin", options->pluginPath, "the plug-in to load");
  command->callback([options, &exitCode] { exitCode = RunPanel(*options); });
}

}  // namespace tintora::cli
