/*
 * Reads the link /proc/self/exe to find the program's own folder, and derives the preset library's
 * path from that folder.
 */
#include "program_folder.h"

#include <system_error>

namespace tintora::cli {

std::filesystem::path ProgramFolder() {
  std::error_code failed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) return {};
  return self.parent_path();
}

std::filesystem::path PresetLibraryFolder() {
  return ProgramFolder() / ".." / "share" / "tintora" / "presets";
}

}  // namespace tintora::cli
