// What a subcommand's run comes to. The subcommand says what went wrong in
// its own words; main prints it once, after the command's name, so every
// failure reads "tintora <command>: <message>".
#pragma once

#include <string>

namespace tintora::cli {

// The program's exit statuses: 0 success, 1 a failure (said on one line),
// 2 a command line it cannot act on; a render a signal stops ends with 128
// plus the signal's number (130 for Ctrl-C).
constexpr int StatusFailed = 1;
constexpr int StatusBadCommandLine = 2;

struct CommandResult {
  int status = 0;
  std::string error;  // empty unless the run failed
};

CommandResult Failed(std::string message, int status = StatusFailed);
// Success for an empty error, else the failure it says.
CommandResult ResultOf(std::string error);

// "tintora <command>: <text>" on standard error.
void PrintCommandLine(const std::string& command, const std::string& text);
// Something the user should know that does not stop the run; not with -q.
void PrintNote(const std::string& command, const std::string& message);
// More detail on the run, with -v only.
void PrintDetail(const std::string& command, const std::string& message);

}  // namespace tintora::cli
