// The program's subcommands. Each lives in its own file and adds itself to
// the application; the one the user picked stores its exit code.
#pragma once

#include <CLI/CLI.hpp>

namespace tintora::cli {

void AddInfoCommand(CLI::App& app, int& exitCode);
void AddRenderCommand(CLI::App& app, int& exitCode);
void AddDemoCommand(CLI::App& app, int& exitCode);
void AddParamsCommand(CLI::App& app, int& exitCode);
void AddPresetCommand(CLI::App& app, int& exitCode);
void AddPanelCommand(CLI::App& app, int& exitCode);
void AddEditCommand(CLI::App& app, int& exitCode);
void AddControlCommand(CLI::App& app, int& exitCode);
void AddStudioCommand(CLI::App& app, int& exitCode);
void AddBenchCommand(CLI::App& app, int& exitCode);

}  // namespace tintora::cli
