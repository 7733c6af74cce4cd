/*
 * Adds the demo subcommand, whose work is reached through a table of functions that
 * OpenFilesLibrary returns, not by a direct call.
 */
#include <memory>

#include "command_options.h"
#include "commands.h"
#include "file_commands.h"
#include "files_library.h"

namespace tintora::cli {

void AddDemoCommand(CLI::App& app, CommandResult& result) {
  auto options = std::make_shared<DemoOptions>();
  CLI::App* demo = app.add_subcommand(
      "demo",
      "Renders the built-in colour chart and sample scene with a demonstration preset and "
      "says where the results are");
  demo->add_option("OUTDIR,-o,--output", options->outputFolder,
                   "The folder for the chart, the scene, the preset and the results")
      ->capture_default_str();
  AddPluginOption(*demo, options->session.pluginPath);
  demo->callback([options, &result] {
    // Opened only when demo is the command picked. On null nothing more is done, and the result
    // stays as OpenFilesLibrary left it.
    if (const FileCommands* files = OpenFilesLibrary(&result)) {
      result = files->demo(*options, CurrentProgramState());
    }
  });
}

}  // namespace tintora::cli
