// The program's subcommands. Each lives in its own file and adds itself to
// the application; the one the user picked leaves its result for main.
#pragma once

#include <CLI/CLI.hpp>

#include "command_result.h"

namespace tintora::cli {

void AddInfoCommand(CLI::App& app, CommandResult& result);
void AddRenderCommand(CLI::App& app, CommandResult& result);
void AddDemoCommand(CLI::App& app, CommandResult& result);
void AddParamsCommand(CLI::App& app, CommandResult& result);
void AddPresetCommand(CLI::App& app, CommandResult& result);
void AddPanelCommand(CLI::App& app, CommandResult& result);
void AddEditCommand(CLI::App& app, CommandResult& result);
void AddControlCommand(CLI::App& app, CommandResult& result);
void AddStudioCommand(CLI::App& app, CommandResult& result);
void AddBenchCommand(CLI::App& app, CommandResult& result);
void AddLutCommand(CLI::App& app, CommandResult& result);
void AddPipeCommand(CLI::App& app, CommandResult& result);
// help-man and help-completion, hidden: the man page and completion scripts.
void AddHelpFileCommands(CLI::App& app, CommandResult& result);

}  // namespace tintora::cli
