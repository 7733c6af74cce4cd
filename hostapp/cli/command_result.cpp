/*
 * Builds the results that subcommands return and writes their messages to standard error, with
 * notes and details filtered by the current verbosity.
 */
#include "command_result.h"

#include <cstdio>
#include <utility>

#include "verbosity.h"

namespace tintora::cli {

CommandResult Failed(std::string message, int status) {
  return {status, std::move(message)};
}

CommandResult ResultOf(std::string error) {
  if (error.empty()) return {};
  return Failed(std::move(error));
}

// Ignores the verbosity; the callers below do the filtering. Notes pass at every level but Quiet,
// details at Verbose alone.
void PrintCommandLine(const std::string& command, const std::string& text) {
  std::fprintf(stderr, "tintora %s: %s\n", command.c_str(), text.c_str());
}

void PrintNote(const std::string& command, const std::string& message) {
  if (CurrentVerbosity() != Verbosity::Quiet) PrintCommandLine(command, "note: " + message);
}

void PrintDetail(const std::string& command, const std::string& message) {
  if (CurrentVerbosity() == Verbosity::Verbose) PrintCommandLine(command, message);
}

}  // namespace tintora::cli
