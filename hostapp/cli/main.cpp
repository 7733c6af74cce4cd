#include <CLI/CLI.hpp>

#include "commands.h"

int main(int argc, char** argv) {
  CLI::App app{"Tintora: runs the Tintora effect plug-in in the reference host."};
  app.require_subcommand(1);
  int exitCode = 0;
  tintora::cli::AddInfoCommand(app, exitCode);
  tintora::cli::AddRenderCommand(app, exitCode);
  tintora::cli::AddDemoCommand(app, exitCode);
  tintora::cli::AddParamsCommand(app, exitCode);
  tintora::cli::AddPresetCommand(app, exitCode);
  tintora::cli::AddPanelCommand(app, exitCode);
  tintora::cli::AddEditCommand(app, exitCode);
  tintora::cli::AddControlCommand(app, exitCode);
  tintora::cli::AddStudioCommand(app, exitCode);
  tintora::cli::AddBenchCommand(app, exitCode);
  CLI11_PARSE(app, argc, argv);
  return exitCode;
}
