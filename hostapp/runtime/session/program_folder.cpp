/*
 * Finds the program's folder through the /proc/self/exe link and joins the layout's relative
 * places onto it. An unreadable link gives an empty folder, not an exception.
 */
#include "runtime/session/program_folder.h"

#include <system_error>

#include "tintora_layout.h"

namespace tintora::host {

std::filesystem::path ProgramFolder() {
  std::error_code failed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) return {};
  return self.parent_path();
}

std::filesystem::path PluginFolderFile(const char* name) {
  const std::filesystem::path folder = ProgramFolder();
  const std::filesystem::path beside = folder / name;
  const std::filesystem::path installed =
      (folder / layout::ProgramToPlugin / name).lexically_normal();
  std::error_code error;
  // The error_code overloads keep a failing lookup from throwing; it counts as absent. The file
  // beside the program wins when both exist.
  if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error)) {
    return installed;
  }
  return beside;
}

std::filesystem::path PresetLibraryFolder() {
  return ProgramFolder() / layout::ProgramToLooks;
}

std::filesystem::path ShippedColourConfig() {
  return (ProgramFolder() / layout::ProgramToColour / layout::ColourConfigFile).lexically_normal();
}

}  // namespace tintora::host
