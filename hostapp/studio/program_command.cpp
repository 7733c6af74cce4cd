#include "studio/program_command.h"

#include <cstdlib>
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

}  // namespace tintora::studio
