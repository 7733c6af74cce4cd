#include "studio/program_command.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "runtime/core/messages.h"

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
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr("/._-+=:,@%", c) != nullptr;
  });
  if (plain) return word;
  std::string quoted;
  bool open = false;  // within a single-quoted part
  const auto quote = [&](bool wanted) {
    if (open != wanted) quoted += '\'';
    open = wanted;
  };
  for (size_t at = 0; at < word.size();) {
    const size_t length = host::Utf8Length(word, at);
    if (length == 0) {
      quote(false);
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "$'\\x%02x'", unsigned(uint8_t(word[at])));
      quoted += escaped;
      ++at;
      continue;
    }
    quote(true);
    quoted += word[at] == '\'' ? std::string("'\\''") : word.substr(at, length);
    at += length;
  }
  if (quoted.empty()) quote(true);
  quote(false);
  return quoted;
}

}  // namespace tintora::studio
