/*
 * Finds the word that starts the running program from a shell, and quotes words for a command
 * line. The executable behind /proc/self/exe is compared with what a search of PATH finds. The
 * result may be a path with spaces, so callers building a command pass it through ShellQuoted.
 */
#include "studio/program_command.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace tintora::studio {

std::string ProgramCommand() {
  const char* const name = "tintora";
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return name;
  const char* path = std::getenv("PATH");
  std::istringstream folders(path == nullptr ? "" : path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (!std::filesystem::exists(candidate, error)) continue;
    // The first one found is the one the shell runs.
    return std::filesystem::equivalent(candidate, self, error) ? name : self.string();
  }
  return self.string();
}

std::string ShellQuoted(const std::string& word) {
  // An empty word does not count as plain: left unquoted it would vanish from the command line.
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr("/._-+=:,@%", c) != nullptr;
  });
  if (plain) return word;
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so each one closes them, adds an escaped
  // quote and opens them again.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace tintora::studio
