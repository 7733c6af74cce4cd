#include <CLI/CLI.hpp>

#include <exception>

#include "command_line_errors.h"
#include "command_result.h"
#include "commands.h"
#include "render_log.h"
#include "tintora_version.h"
#include "verbosity.h"

int main(int argc, char** argv) {
  CLI::App app{"Tintora: runs the Tintora effect plug-in in the reference host."};
  app.set_version_flag("--version", std::string("tintora ") + tintora::VersionText);
  app.require_subcommand(1);
  // The program's options may come after the command's name too.
  app.fallthrough();
  app.failure_message(tintora::cli::CommandLineFailure);
  tintora::cli::AddVerbosityOptions(app);
  tintora::cli::CommandResult result;
  tintora::cli::AddInfoCommand(app, result);
  tintora::cli::AddRenderCommand(app, result);
  tintora::cli::AddDemoCommand(app, result);
  tintora::cli::AddParamsCommand(app, result);
  tintora::cli::AddPresetCommand(app, result);
  tintora::cli::AddPanelCommand(app, result);
  tintora::cli::AddEditCommand(app, result);
  tintora::cli::AddControlCommand(app, result);
  tintora::cli::AddStudioCommand(app, result);
  tintora::cli::AddBenchCommand(app, result);
  tintora::cli::AddLutCommand(app, result);
  tintora::cli::AddPipeCommand(app, result);
  tintora::cli::AddHelpFileCommands(app, result);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here too, with status 0; a command line the
    // program cannot act on is status 2, as for every other fault of it.
    if (app.exit(e) == 0) return 0;
    // A farm's tools reading --log json get their summary object however the
    // run ends.
    const CLI::App* command = tintora::cli::NamedCommand(app);
    const CLI::Option* log = command == nullptr ? nullptr : command->get_option_no_throw("--log");
    if (log != nullptr && !log->results().empty() && log->results().back() == "json") {
      tintora::cli::PrintJsonSetupFailure(tintora::cli::CommandLineProblem(app, e));
    }
    return tintora::cli::StatusBadCommandLine;
  } catch (const std::exception& e) {
    // Nothing a command meets should get here; if it does, it is said as
    // any failure is, not as a crash.
    result = tintora::cli::Failed(e.what());
  }
  if (!result.error.empty() && !app.get_subcommands().empty()) {
    tintora::cli::PrintCommandLine(app.get_subcommands().front()->get_name(), result.error);
  }
  return result.status;
}
