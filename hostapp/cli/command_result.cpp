#include "command_result.h"

#include <cstdio>
#include <utility>

namespace tintora::cli {

CommandResult Failed(std::string message, int status) {
  return {status, std::move(message)};
}

CommandResult ResultOf(std::string error) {
  if (error.empty()) return {};
  return Failed(std::move(error));
}

void PrintCommandLine(const std::string& command, const std::string& text) {
  std::fprintf(stderr, "tintora %s: %s\n", command.c_str(), text.c_str());
}

void PrintNote(const std::string& command, const std::string& message) {
  PrintCommandLine(command, "note: " + message);
}

}  // namespace tintora::cli
