// The program's side of its files library: opened the first time a command
// that reads or writes image files runs, found as the plug-in is (beside the
// program in the build tree, in the plug-in's folder when installed).
#pragma once

#include "command_result.h"
#include "file_commands.h"

namespace tintora::cli {

// The library's table of runs; null with `*failure` set, one line naming
// the file, when it cannot be opened or is of another build.
const FileCommands* OpenFilesLibrary(CommandResult* failure);

// The program's state the library's runs are given.
ProgramState CurrentProgramState();

}  // namespace tintora::cli
