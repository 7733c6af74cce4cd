// The files library's one exported function: the table of its runs. Each run
// takes the program's state first and says whatever it meets as its result,
// so that nothing thrown crosses into the program.
#include <exception>

#include "file_commands.h"
#include "tintora_version.h"

namespace tintora::cli {

namespace {

template <class Run>
CommandResult Guarded(const ProgramState& state, Run run) {
  SetVerbosity(state.verbosity);
  try {
    return run();
  } catch (const std::exception& e) {
    return Failed(e.what());
  }
}

CommandResult Render(const RenderOptions& options, const ProgramState& state, bool* reported) {
  return Guarded(state, [&] { return RunRender(options, reported); });
}

CommandResult Demo(const DemoOptions& options, const ProgramState& state) {
  return Guarded(state, [&] { return RunDemo(options); });
}

CommandResult Studio(const StudioCommandOptions& options, const ProgramState& state) {
  return Guarded(state, [&] { return RunStudio(options); });
}

constexpr FileCommands Table{VersionText, Render, Demo, Studio};

}  // namespace

}  // namespace tintora::cli

extern "C" __attribute__((visibility("default"))) const tintora::cli::FileCommands*
tintora_file_commands() {
  return &tintora::cli::Table;
}
