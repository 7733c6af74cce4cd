// What a subcommand's run comes to. The subcommand says what went wrong in
// its own words; main prints it once, after the command's name, so every
// failure reads "tintora <command>: <message>".
#pragma once

#include <string>

namespace tintora::cli {

struct CommandResult {
  int status = 0;
  std::string error;  // empty unless the run failed
};

CommandResult Failed(std::string message, int status = 1);
// Success for an empty error, else the failure it says.
CommandResult ResultOf(std::string error);

// "tintora <command>: <text>" on standard error.
void PrintCommandLine(const std::string& command, const std::string& text);
// Something the user should know that does not stop the run.
void PrintNote(const std::string& command, const std::string& message);

}  // namespace tintora::cli
